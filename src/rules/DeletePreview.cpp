#include "rules/DeletePreview.h"

#include <algorithm>
#include <limits>

#include "filelist/AutoSize.h"
#include "rules/Marker.h"
#include "rules/NewNames.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {
namespace {

// The tail of the log line of every mode but the class mode.
Text checkTail() { return lit(" 条\r\n请检测新名称栏内名称是否正确！如正确请点击【开始】按钮执行修改操作\r\n"); }

// Removes characters first to last, both included.
void rangeMode(FileListModel& list, UiPort& ui, qint64 first, qint64 last) {
    // The count is worked out in 64 bits: from -2147483648 to 2147483647 is
    // more characters than any name has, not a wrapped-round 0.
    const int count = int(std::min<qint64>(last - first + 1, std::numeric_limits<int>::max()));
    const int pos = int(first);
    const qint64 n = writeNewNames(list, ui, [&](const Text& name) { return ReplaceChars(name, pos, count, Text()); });
    ui.appendLog(lit("【浏览】  定位删除操作结束： 本次共执行操作 ") + ToText(n) + checkTail());
}

void removeTextMode(FileListModel& list, UiPort& ui, const Text& text) {
    // A name in which the text's bytes occur nowhere is left as it is.
    const qint64 n = writeNewNames(
        list, ui, [&](const Text& name) { return name.contains(text) ? ReplaceText(name, text, Text()) : name; });
    ui.appendLog(lit("【浏览】 删除文件名中指定字符操作结束： 本次共执行操作 ") + ToText(n) + checkTail());
}

// Removes the marker and everything after it. Rows whose name lacks the
// marker keep their empty new name and are not counted.
void afterMarkerMode(FileListModel& list, UiPort& ui, const Text& marker) {
    const qint64 n = writeNewNames(list, ui, [&](const Text& name) { return textBeforeMarker(name, marker); });
    ui.appendLog(lit("【浏览】 删除后面字符操作结束： 本次共执行操作 ") + ToText(n) + checkTail());
}

// Removes the marker and everything before it, as afterMarkerMode.
void beforeMarkerMode(FileListModel& list, UiPort& ui, const Text& marker) {
    const qint64 n = writeNewNames(list, ui, [&](const Text& name) { return textAfterMarker(name, marker); });
    ui.appendLog(lit("【浏览】 删除前面字符操作结束： 本次共执行操作 ") + ToText(n) + checkTail());
}

void classMode(FileListModel& list, UiPort& ui, const DropOptions& drop) {
    const qint64 n = writeNewNames(list, ui, [&](const Text& name) { return DropFilter(name, drop); });
    ui.appendLog(lit("【浏览】 删除名称中的指定类型字符结束： 本次共执行操作 ") + ToText(n) +
                 lit(" 条\r\n请检查文件名是否符合要求，如符合请点击【开始】按钮 ，执行修改工作 。\r\n"));
}

}  // namespace

void DeletePreview(FileListModel& list, UiPort& ui, const DeletePage& page) {
    if (list.isBusy()) return;  // a batch is reading the new names
    clearNewNames(list, ui);
    AutoSizeColumn(list, ui, ColNewName);

    switch (page.mode) {
    case DeleteMode::Range: {
        const qint64 first = ToInteger(page.rangeFirst);
        const qint64 last = ToInteger(page.rangeLast);
        if (first > last) {
            // The list behind the message shows its emptied column.
            list.cellsChanged(ColNewName, ColNewName);
            ui.inform(lit("开始或结束位置填写错误！"), lit("信息："));
            AutoSizeColumn(list, ui, ColNewName);
            return;
        }
        rangeMode(list, ui, first, last);
        break;
    }
    case DeleteMode::RemoveText: removeTextMode(list, ui, page.textToRemove); break;
    case DeleteMode::AfterMarker: afterMarkerMode(list, ui, page.afterMarkerText); break;
    case DeleteMode::BeforeMarker: beforeMarkerMode(list, ui, page.beforeMarkerText); break;
    case DeleteMode::Class: classMode(list, ui, page.drop); break;
    case DeleteMode::None: list.cellsChanged(ColNewName, ColNewName); return;  // no mode chosen: nothing more happens
    }
    list.cellsChanged(ColNewName, ColNewName);
    AutoSizeColumn(list, ui, ColNewName);
}

}  // namespace kelmora
