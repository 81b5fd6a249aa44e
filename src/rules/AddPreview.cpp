#include "rules/AddPreview.h"

#include "filelist/AutoSize.h"
#include "rules/Marker.h"

namespace kelmora {
namespace {

template <class Make>
void writeCheckedRows(FileListModel& list, Make make) {
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (row.checked) row.cells[ColNewName] = make(row.cells[ColCurrentName]);
    }
}

// The first occurrence of marker (in any letter case) becomes replacement;
// rows whose name lacks the marker keep their new-name column.
void writeAtMarker(FileListModel& list, const Text& marker, const Text& replacement) {
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (!row.checked) continue;
        if (std::optional<Text> result = ReplaceMarker(row.cells[ColCurrentName], marker, replacement))
            row.cells[ColNewName] = std::move(*result);
    }
}

}  // namespace

void AddPreview(FileListModel& list, UiPort& ui, const AddPage& page) {
    if (list.isBusy()) return;  // a batch is reading the new names
    if (page.prefix) {
        writeCheckedRows(list, [&](const Text& name) { return page.prefixText + name; });
    } else if (page.suffix) {
        writeCheckedRows(list, [&](const Text& name) { return name + page.suffixText; });
    } else if (page.afterMarker) {
        writeAtMarker(list, page.afterMarkerText, page.afterMarkerText + page.afterAddition);
    } else if (page.beforeMarker) {
        writeAtMarker(list, page.beforeMarkerText, page.beforeAddition + page.beforeMarkerText);
    } else {
        return;  // the page always has one mode chosen
    }
    list.cellsChanged(ColNewName, ColNewName);
    AutoSizeColumn(list, ui, ColNewName);
}

}  // namespace kelmora
