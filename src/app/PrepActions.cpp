// 开始过滤 (extension filter) and 开始排序 (sort by age).
#include <QPushButton>
#include <QRadioButton>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Columns.h"
#include "prep/FilterByExtension.h"
#include "prep/SortByAge.h"

namespace kelmora {

// Each handler reads the page's controls at click time. It captures the window, and a page that
// the window's constant controls own, and its connection lives on the window.
void wirePrep(MainWindow& w) {
    const PrepControls& c = w.controls().prep;
    w.onClick(c.filter, [&w, &c] {
        // When neither radio button is checked, the filter still runs with the None rule.
        FilterRule rule = FilterRule::None;
        if (c.keepExtension->isChecked()) {
            rule = FilterRule::Keep;
        } else if (c.removeExtension->isChecked()) {
            rule = FilterRule::Remove;
        }
        FilterByExtension(w.list(), w, editText(c.extension), rule);
    });
    w.onClick(c.sort, [&w, &c] {
        // Newest first sorts the age column ascending. With neither button checked, the click does
        // nothing.
        if (c.newestFirst->isChecked()) {
            SortByAge(w.list(), ColAge, AgeOrder::Ascending);
        } else if (c.oldestFirst->isChecked()) {
            SortByAge(w.list(), ColAge, AgeOrder::Descending);
        }
    });
}

}  // namespace kelmora
