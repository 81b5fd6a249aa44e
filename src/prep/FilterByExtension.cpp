/*
 * Keeps or deletes the rows whose extension cell equals a dot plus the typed text, and leaves the
 * list untouched while it is busy.
 */
#include "prep/FilterByExtension.h"

namespace kelmora {

bool FilterByExtension(FileListModel& list, UiPort& ui, const Text& typed, FilterRule rule) {
    if (list.isBusy()) return false;
    // An empty extension is no refusal: the message is shown and true returned.
    if (typed.isEmpty()) {
        ui.inform(lit("请填写要过滤的文件扩展名！"), lit("信息："));
        return true;
    }
    const Text target = '.' + typed;
    switch (rule) {
    case FilterRule::Keep: list.deleteRowsIf([&](const FileRow& r) { return r.cell(ColExtension) != target; }); break;
    case FilterRule::Remove: list.deleteRowsIf([&](const FileRow& r) { return r.cell(ColExtension) == target; }); break;
    case FilterRule::None: break;
    }
    return true;
}

}  // namespace kelmora
