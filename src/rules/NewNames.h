#pragma once
// Small pieces shared by the previews, which write the new-name column.
// They announce nothing: each preview announces its changes once.
#include "filelist/FileListModel.h"

namespace kelmora {

// Empties the new-name column of every row, checked or not.
inline void clearNewNames(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r) list.row(r).cells[ColNewName].clear();
}

// Empties the new-name column of every row and writes make(current name)
// into that of every checked row, in one pass from the first row to the
// last. Gives the number of checked rows.
template <class Make>
qint64 rewriteNewNames(FileListModel& list, Make make) {
    qint64 count = 0;
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (row.checked) {
            ++count;
            row.cells[ColNewName] = make(row.cells[ColCurrentName]);
        } else {
            row.cells[ColNewName].clear();
        }
    }
    return count;
}

}  // namespace kelmora
