/*
 * Connects the list group's three buttons to select-all, invert-checks and clear-list, each acting
 * on the window's file list.
 */
#include <QPushButton>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Selection.h"

namespace kelmora {

void wireSelection(MainWindow& w) {
    const ListControls& c = w.controls().list;
    w.onClick(c.selectAll, [&w] { SelectAll(w.list()); });
    w.onClick(c.invertChecks, [&w] { InvertChecks(w.list()); });
    w.onClick(c.clearList, [&w] { ClearList(w.list()); });
}

}  // namespace kelmora
