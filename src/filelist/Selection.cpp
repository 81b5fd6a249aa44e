#include "filelist/Selection.h"

namespace kelmora {

// The check marks say which rows a batch renames: they hold still while one runs.
void SelectAll(FileListModel& list) {
    if (list.isBusy()) return;
    for (int r = 0; r < list.count(); ++r) list.row(r).checked = true;
    list.checksChanged();
}

void InvertChecks(FileListModel& list) {
    if (list.isBusy()) return;
    for (int r = 0; r < list.count(); ++r) list.row(r).checked = !list.row(r).checked;
    list.checksChanged();
}

bool ClearList(FileListModel& list) {
    if (list.isBusy()) return false;
    list.deleteAllRows();
    return true;
}

}  // namespace kelmora
