"""The Nautilus extension's menu entry, with stand-ins for Nautilus's Python
bindings and for starting the program: the entry is offered for local files
and folders only, and hands their paths to kelmora after "--"."""
import importlib.util
import sys
import types
import unittest

started = []


class GObject:
    pass


class MenuProvider:
    pass


class MenuItem:
    def __init__(self, name, label, icon):
        self.name, self.label, self.icon = name, label, icon
        self.handlers = []

    def connect(self, signal, handler):
        self.handlers.append((signal, handler))

    def activate(self):
        for signal, handler in self.handlers:
            if signal == "activate":
                handler(self)


gi = types.ModuleType("gi")
repository = types.ModuleType("gi.repository")
repository.GObject = types.SimpleNamespace(GObject=GObject)
repository.Nautilus = types.SimpleNamespace(MenuProvider=MenuProvider, MenuItem=MenuItem)
gi.repository = repository
sys.modules["gi"] = gi
sys.modules["gi.repository"] = repository

spec = importlib.util.spec_from_file_location("kelmora_menu", sys.argv.pop(1))
extension = importlib.util.module_from_spec(spec)
spec.loader.exec_module(extension)
extension.subprocess = types.SimpleNamespace(Popen=lambda args, **_: started.append(args))


class Selected:
    def __init__(self, path):
        self.path = path

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)


class TestMenu(unittest.TestCase):
    def setUp(self):
        started.clear()

    def test_local_files_and_folders(self):
        files = [Selected("/home/u/照片"), Selected("/home/u/-a.txt"), Selected(None)]
        for arguments in ([files], ["window", files]):  # Nautilus 43 and earlier
            started.clear()
            items = extension.KelmoraMenu().get_file_items(*arguments)
            self.assertEqual([i.label for i in items], ["用 Kelmora 批量改名"])
            items[0].activate()
            self.assertEqual(started, [["kelmora", "--", "/home/u/照片", "/home/u/-a.txt"]])

    def test_nothing_local(self):
        self.assertEqual(extension.KelmoraMenu().get_file_items([Selected(None)]), [])
        self.assertEqual(started, [])


if __name__ == "__main__":
    unittest.main()
