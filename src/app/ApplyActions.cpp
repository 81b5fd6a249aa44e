#include <QPushButton>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/RestoreLoadedNames.h"

namespace kelmora {

void wireApply(MainWindow& w) {
    const WindowControls& c = w.controls();
    // The "开 始" button of each rule page applies whatever column 1 holds.
    for (QAbstractButton* start : {c.replace.start, c.remove.start, c.add.start, c.numbering.start})
        w.onClick(start, [&w] { ApplyNewNames(w.list(), w, *w.services().renames); });
    // 杯具了一键还原文件名
    w.onClick(c.list.restoreNames, [&w] { RestoreLoadedNames(w.list(), w, *w.services().renames); });
    // "预 览" on page 属性更改 renames right away, after asking.
    w.onClick(c.extension.change, [&w, edit = c.extension.newExtension] {
        ChangeExtension(w.list(), w, editText(edit), *w.services().renames);
    });
}

}  // namespace kelmora
