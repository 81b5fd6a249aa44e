# "用 Kelmora 批量改名" on Nautilus's context menu of selected files and
# folders. Nautilus reads no menu entries from data files; its Python
# extensions (Debian's python3-nautilus) are read system-wide from
# /usr/share/nautilus-python/extensions.
import subprocess

from gi.repository import GObject, Nautilus

LABEL = "用 Kelmora 批量改名"


def local_paths(files):
    """The paths of the selected items that are on a local file system."""
    paths = []
    for item in files:
        path = item.get_location().get_path()
        if path:
            paths.append(path)
    return paths


def start_kelmora(paths):
    # The paths follow "--", so that none is taken for an option.
    subprocess.Popen(["kelmora", "--", *paths], start_new_session=True)


class KelmoraMenu(GObject.GObject, Nautilus.MenuProvider):
    # Nautilus 43 and later call get_file_items(files); earlier ones
    # get_file_items(window, files).
    def get_file_items(self, *arguments):
        paths = local_paths(arguments[-1])
        if not paths:
            return []
        item = Nautilus.MenuItem(name="Kelmora::Rename", label=LABEL, icon="org.kelmora.Kelmora")
        item.connect("activate", lambda _item: start_kelmora(paths))
        return [item]
