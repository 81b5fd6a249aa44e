#include "filelist/Selection.h"

namespace kelmora {

void SelectAll(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r) list.row(r).checked = true;
    list.checksChanged();
}

void InvertChecks(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r) list.row(r).checked = !list.row(r).checked;
    list.checksChanged();
}

bool ClearList(FileListModel& list) {
    if (list.isBusy()) return false;
    list.deleteAllRows();
    return true;
}

}  // namespace kelmora
