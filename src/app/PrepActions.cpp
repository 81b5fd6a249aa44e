// 开始过滤 (extension filter) and 开始排序 (sort by age).
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Columns.h"
#include "prep/FilterByExtension.h"
#include "prep/SortByAge.h"

namespace kelmora {

void wirePrep(MainWindow& w) {
    w.onClick("开始过滤按钮", [&w] {
        FilterRule rule = FilterRule::None;
        if (w.isChecked("过滤保留单选框2")) {
            rule = FilterRule::Keep;
        } else if (w.isChecked("过滤删去单选框1")) {
            rule = FilterRule::Remove;
        }
        FilterByExtension(w.list(), w, w.editText("过滤编辑框"), rule);
    });
    w.onClick("开始过滤按钮1", [&w] {
        if (w.isChecked("排序单选框1")) {
            SortByAge(w.list(), ColAge, AgeOrder::Ascending);
        } else if (w.isChecked("排序单选框2")) {
            SortByAge(w.list(), ColAge, AgeOrder::Descending);
        }
    });
}

}  // namespace kelmora
