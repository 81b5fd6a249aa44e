#!/usr/bin/env python3
"""The window as a screen reader reads it, through AT-SPI, and driven by the
keyboard alone (xdotool on the X server): load from the command line, a
preview, the apply and the one-click restore, each reached with Tab,
Shift+Tab and Ctrl+Tab and pressed with Enter. Prints every control with its
role and name as the bus shows them. Run by atspi_window.sh."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORK = os.environ["KELMORA_ATSPI_WORK"]
PROGRAM = os.environ["KELMORA_PROGRAM"]
FOLDER = os.path.join(WORK, "files")
NAMES = ["a.txt", "b.txt", "c.txt"]

failures = []
heard = []  # (event type, source role, source name, text) as the bus told them


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def pump(seconds=0.3):
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(condition, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.1)
        value = condition()
        if value:
            return value
    return condition()


def on_event(event):
    try:
        heard.append((event.type, event.source.getRoleName(), event.source.name, event.any_data))
    except Exception:  # the source may be gone already
        pass


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Kelmora":
            return app
    return None


def walk(o):
    yield o
    for i in range(o.childCount):
        child = o.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def state(o, s):
    return o.getState().contains(s)


def focused(frame):
    found = None
    for o in walk(frame):
        if not state(o, pyatspi.STATE_FOCUSED) or o.getRole() == pyatspi.ROLE_PAGE_TAB:
            continue
        # Qt 6.4 marks the list's current cell focused even while the list
        # is not: only a cell of the focused list counts.
        if o.getRole() == pyatspi.ROLE_TABLE_CELL and not state(o.parent, pyatspi.STATE_FOCUSED):
            continue
        found = o  # the innermost: a table cell rather than its table
    return found


def describe(o):
    if o is None:
        return "(nothing)"
    d = o.description
    return f"{o.getRoleName()} “{o.name}”" + (f" ({d})" if d else "")


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    pump(0.25)


def tab_until(frame, wanted, keys=("Tab",), most=45):
    for _ in range(most):
        f = focused(frame)
        if f is not None and wanted(f):
            return f
        key(*keys)
    return None


def files():
    return sorted(os.listdir(FOLDER))


def main():
    os.makedirs(FOLDER)
    for n in NAMES:
        with open(os.path.join(FOLDER, n), "w") as f:
            f.write(n)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([PROGRAM, FOLDER], env=env)
    try:
        run(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    return 0


def run(proc):
    pyatspi.Registry.registerEventListener(on_event, "object:text-changed:insert", "object:text-caret-moved")
    app = wait_for(application)
    check(app is not None, "the program shows on the accessibility bus")
    if app is None:
        return
    frame = app.getChildAtIndex(0)
    check(frame.getRole() == pyatspi.ROLE_FRAME and frame.name == "Kelmora  1.0.0.1",
          f"the main window is a frame named by its title: {describe(frame)}")
    table = next(o for o in walk(frame) if o.getRole() == pyatspi.ROLE_TABLE and o.name == "文件列表")
    check(wait_for(lambda: table.queryTable().nRows == 3), "the folder named on the command line is loaded")

    # ---- every control, as the bus shows it ----
    print("\nControls (role, name, description, F = takes the focus), page 删除 shown:")
    for o in walk(frame):
        if o.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TABLE_ROW_HEADER):
            continue
        mark = "F" if state(o, pyatspi.STATE_FOCUSABLE) else " "
        print(f"  {mark} {describe(o)}")
    print()
    for o in walk(frame):
        if state(o, pyatspi.STATE_FOCUSABLE) and o.getRole() != pyatspi.ROLE_TABLE_CELL:
            check(o.name.strip() != "", f"named: {describe(o)}")
    tabs = next(o for o in walk(frame) if o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
    pages = [(tabs.getChildAtIndex(i).getRole(), tabs.getChildAtIndex(i).name) for i in range(tabs.childCount)]
    check(pages == [(pyatspi.ROLE_PAGE_TAB, n) for n in ["替换", "删除", "添加", "排序", "属性更改", "工具箱", "关于"]],
          f"the tab strip holds its seven page tabs and nothing else: {[n for _, n in pages]}")
    check(state(tabs.getChildAtIndex(1), pyatspi.STATE_SELECTED), "the current page's tab is selected")
    t = table.queryTable()
    headers = [t.getColumnHeader(c).name for c in range(t.nColumns)]
    check(headers == ["现使用文件名", "预览新文件名", "属性", "状态"], f"the list shows its four columns: {headers}")
    shown = {o.name for o in walk(table)}
    check(not any(FOLDER in s or s in NAMES or s.startswith("自动备份") for s in shown),
          "nothing of the working columns is exposed")
    check(t.getAccessibleAt(0, 2).name == ".txt", "a cell reads its text")
    first = t.getAccessibleAt(0, 0)
    check(state(first, pyatspi.STATE_CHECKED), "a checked row's name cell is checked")
    # Qt 6.4's bridge gives a cell no checkable state and no table-cell
    # interface; the check mark is the checked state and a Toggle action.
    toggle = first.queryAction()
    check("Toggle" in [toggle.getName(i) for i in range(toggle.nActions)], "and can be toggled")
    log = next(o for o in walk(frame) if o.name == "日志")
    check(log.getRole() == pyatspi.ROLE_TEXT and state(log, pyatspi.STATE_MULTI_LINE)
          and not state(log, pyatspi.STATE_EDITABLE), f"the log is a read-only text: {describe(log)}")
    text = log.queryText()
    check("载入文件" in text.getText(0, -1), "the log's text reads through the text interface")
    line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(line[0].startswith("载入文件"), f"the log's first line: {line[0]!r}")

    # ---- the keyboard alone ----
    wid = subprocess.run(["xdotool", "search", "--sync", "--name", "Kelmora  1.0.0.1"], capture_output=True,
                         text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
    pump(0.5)
    check(describe(focused(frame)) == "push button “载入文件目录”", f"the focus starts on the first control: "
          f"{describe(focused(frame))}")
    walk_names = []
    for _ in range(22):
        walk_names.append(describe(focused(frame)))
        key("Tab")
    print("Tab walk:", " → ".join(walk_names))
    list_at = next((i for i, n in enumerate(walk_names) if n.startswith("table cell")), -1)
    check(list_at > 0 and walk_names[list_at + 1] == "text “日志”", "Tab goes into the list and out of it to the log")
    check(walk_names[list_at + 2] == "push button “载入文件目录”", "and from the log round to the first control")
    check(len(set(walk_names[:list_at + 2])) == list_at + 2, "no control twice in one round")

    key("ctrl+Tab")  # page 添加, from a button outside the pages
    prefix = tab_until(frame, lambda f: f.name == "文件名前加")
    check(prefix is not None, "Tab reaches the prefix box of page 添加")
    subprocess.run(["xdotool", "type", "--delay", "50", "x_"], check=True)
    key("Return")
    new_names = lambda: sorted(t.getAccessibleAt(r, 1).name for r in range(t.nRows))  # noqa: E731
    check(wait_for(lambda: new_names() == ["x_a", "x_b", "x_c"], 5), f"Enter in the box previews: {new_names()}")
    start = tab_until(frame, lambda f: f.name == "开 始" and f.description == "添加页")
    check(start is not None, "Tab reaches 开 始 of page 添加")
    heard.clear()
    key("Return")
    check(wait_for(lambda: files() == ["x_a.txt", "x_b.txt", "x_c.txt"], 10), f"Enter applies: {files()}")
    inserted = wait_for(lambda: [h for h in heard if h[0].startswith("object:text-changed:insert") and h[2] == "日志"],
                        5)
    check(bool(inserted) and inserted[-1][3] and inserted[-1][3] in text.getText(0, -1),
          f"the log announces its new line: {inserted[-1][3] if inserted else None!r}")
    caret = [h for h in heard if h[0] == "object:text-caret-moved" and h[2] == "日志"]
    check(bool(caret), "and its caret")
    restore = tab_until(frame, lambda f: f.name == "杯具了一键还原文件名", keys=("shift+Tab",))
    check(restore is not None, "Shift+Tab reaches the one-click restore")
    key("Return")
    check(wait_for(lambda: files() == NAMES, 10), f"Enter restores the names: {files()}")
    key("Escape")
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        pass
    check(proc.poll() is not None, "Esc closes the window")


if __name__ == "__main__":
    sys.exit(main())
