"""Loads the installed Nautilus extension with Nautilus's own Python bindings
(Debian's python3-gi and gir1.2-nautilus-4.0, the API of Nautilus 43) and
asks it for the menu of the paths given: one entry, "用 Kelmora 批量改名",
whose activation starts kelmora with those paths after "--".
Usage: python3 nautilus-menu-check.py EXTENSION PATH...   (exit 0 when so)"""
import importlib.util
import sys
import types

import gi

gi.require_version("Nautilus", "4.0")
from gi.repository import Gio, GObject, Nautilus  # noqa: E402

extension_file, paths = sys.argv[1], sys.argv[2:]
spec = importlib.util.spec_from_file_location("kelmora_menu", extension_file)
extension = importlib.util.module_from_spec(spec)
spec.loader.exec_module(extension)
started = []
extension.subprocess = types.SimpleNamespace(Popen=lambda args, **_: started.append(args))


class Selected(GObject.GObject, Nautilus.FileInfo):
    def __init__(self, path):
        super().__init__()
        self.path = path

    def do_get_location(self):
        return Gio.File.new_for_path(self.path)


items = extension.KelmoraMenu().get_file_items([Selected(p) for p in paths])
labels = [item.props.label for item in items]
if labels != ["用 Kelmora 批量改名"]:
    sys.exit(f"the menu holds {labels}")
items[0].activate()
if started != [["kelmora", "--", *paths]]:
    sys.exit(f"the entry started {started}")
