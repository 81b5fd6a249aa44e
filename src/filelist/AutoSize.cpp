#include "filelist/AutoSize.h"

#include <algorithm>

namespace kelmora {

void AutoSizeColumn(const FileListModel& list, UiPort& ui, int column) {
    if (list.count() == 0) return;
    qsizetype longest = 0;
    for (int r = 0; r < list.count(); ++r) longest = std::max(longest, list.row(r).cell(column).size());
    ui.setColumnWidth(column, int(6 * longest + 30));
}

}  // namespace kelmora
