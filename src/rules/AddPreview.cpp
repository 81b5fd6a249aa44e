#include "rules/AddPreview.h"

#include "filelist/AutoSize.h"
#include "rules/Marker.h"
#include "rules/NewNames.h"

namespace kelmora {
namespace {

// The first occurrence of marker (in any letter case) becomes replacement;
// rows whose name lacks the marker keep their new-name column.
void writeAtMarker(FileListModel& list, UiPort& ui, const Text& marker, const Text& replacement) {
    writeNewNames(list, ui, [&](const Text& name) { return replaceMarker(name, marker, replacement); });
}

}  // namespace

void AddPreview(FileListModel& list, UiPort& ui, const AddPage& page) {
    if (list.isBusy()) return;  // a batch is reading the new names
    switch (page.mode) {
    case AddMode::Prefix: writeNewNames(list, ui, [&](const Text& name) { return page.prefixText + name; }); break;
    case AddMode::Suffix: writeNewNames(list, ui, [&](const Text& name) { return name + page.suffixText; }); break;
    case AddMode::AfterMarker:
        writeAtMarker(list, ui, page.afterMarkerText, page.afterMarkerText + page.afterAddition);
        break;
    case AddMode::BeforeMarker:
        writeAtMarker(list, ui, page.beforeMarkerText, page.beforeAddition + page.beforeMarkerText);
        break;
    case AddMode::None: return;  // the page always has one mode chosen
    }
    list.cellsChanged(ColNewName, ColNewName);
    AutoSizeColumn(list, ui, ColNewName);
}

}  // namespace kelmora
