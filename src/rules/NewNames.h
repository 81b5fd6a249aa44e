#pragma once
// Small pieces shared by the previews, which write the new-name column.
#include "filelist/FileListModel.h"

namespace kelmora {

// Empties the new-name column of every row, checked or not. Announces nothing:
// the preview announces its changes once when it is done.
inline void clearNewNames(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r) list.row(r).cells[ColNewName] = Text();
}

}  // namespace kelmora
