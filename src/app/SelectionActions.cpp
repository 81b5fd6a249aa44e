#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Selection.h"

namespace kelmora {

void wireSelection(MainWindow& w) {
    w.onClick("全选超级按钮", [&w] { SelectAll(w.list()); });
    w.onClick("反选超级按钮", [&w] { InvertChecks(w.list()); });
    w.onClick("超级按钮4", [&w] { ClearList(w.list()); });
}

}  // namespace kelmora
