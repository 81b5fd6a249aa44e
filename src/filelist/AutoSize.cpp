#include "filelist/AutoSize.h"

#include <algorithm>

#include "text/ControlPictures.h"

namespace kelmora {

void AutoSizeColumn(const FileListModel& list, UiPort& ui, int column) {
    if (list.count() == 0) return;
    qsizetype longest = 0;
    // The text as the list shows it: a name's marks take their room.
    for (int r = 0; r < list.count(); ++r) longest = std::max(longest, shownLength(list.row(r).cell(column)));
    ui.setColumnWidth(column, int(6 * longest + 30));
}

}  // namespace kelmora
