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

qint64 checkedRows(const FileListModel& list) {
    qint64 n = 0;
    for (int r = 0; r < list.count(); ++r) n += list.row(r).checked ? 1 : 0;
    return n;
}

}  // namespace kelmora
