#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/RestoreLoadedNames.h"

namespace kelmora {

void wireApply(MainWindow& w) {
    // The "开 始" button of each rule page applies whatever column 1 holds.
    for (const char* start : {"超级按钮9", "超级按钮12", "超级按钮15", "超级按钮18"})
        w.onClick(start, [&w] { ApplyNewNames(w.list(), w); });
    // 杯具了一键还原文件名
    w.onClick("超级按钮1", [&w] { RestoreLoadedNames(w.list(), w); });
    // "预 览" on page 属性更改 renames right away, after asking.
    w.onClick("替换预览按钮1", [&w] { ChangeExtension(w.list(), w, w.editText("编辑框15")); });
}

}  // namespace kelmora
