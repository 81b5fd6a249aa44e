// The 预 览 buttons of the four rule pages: each reads its page's controls
// at the moment of the click and runs its preview on the file list.
#include "app/ApplyForecastView.h"
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "rules/AddPreview.h"
#include "rules/DeletePreview.h"
#include "rules/NumberingPreview.h"
#include "rules/ReplacePreview.h"

namespace kelmora {
namespace {

ReplacePage readReplacePage(const MainWindow& w) {
    ReplacePage p;
    p.replaceInName = w.isChecked("选择框2");
    p.find = w.editText("替换文本编辑框");
    p.replaceWith = w.editText("替换文本编辑框2");
    p.keep.letters = w.isChecked("选择框3");
    p.keep.digits = w.isChecked("选择框5");
    p.keep.symbols = w.isChecked("选择框4");
    p.keep.pinyin = w.isChecked("选择框6");
    p.keep.initials = w.isChecked("选择框7");
    return p;
}

DeletePage readDeletePage(const MainWindow& w) {
    DeletePage p;
    p.range = w.isChecked("单选框1");
    p.rangeFirst = w.editText("编辑框1");
    p.rangeLast = w.editText("编辑框2");
    p.removeText = w.isChecked("单选框3");
    p.textToRemove = w.editText("编辑框4");
    p.afterMarker = w.isChecked("单选框4");
    p.afterMarkerText = w.editText("编辑框5");
    p.beforeMarker = w.isChecked("单选框12");
    p.beforeMarkerText = w.editText("编辑框6");
    p.drop.letters = w.isChecked("单选框8");
    p.drop.hanzi = w.isChecked("单选框9");
    p.drop.digits = w.isChecked("单选框10");
    p.drop.symbols = w.isChecked("单选框11");
    return p;
}

AddPage readAddPage(const MainWindow& w) {
    AddPage p;
    p.prefix = w.isChecked("单选框15");
    p.prefixText = w.editText("编辑框7");
    p.suffix = w.isChecked("单选框16");
    p.suffixText = w.editText("编辑框8");
    p.afterMarker = w.isChecked("单选框17");
    p.afterMarkerText = w.editText("编辑框9");
    p.afterAddition = w.editText("编辑框10");
    p.beforeMarker = w.isChecked("单选框18");
    p.beforeMarkerText = w.editText("编辑框11");
    p.beforeAddition = w.editText("编辑框12");
    return p;
}

NumberingPage readNumberingPage(const MainWindow& w) {
    NumberingPage p;
    p.start = w.editText("编辑框13");
    p.front = w.isChecked("单选框2");
    p.back = w.isChecked("单选框5");
    p.separator = w.isChecked("选择框1");
    p.pad = w.isChecked("选择框8");
    return p;
}

}  // namespace

void wireRules(MainWindow& w) {
    // After each preview, the rows whose new names would fail are marked and
    // counted in the log, below the preview's own line. The add preview
    // writes nothing to the log, so its marks speak alone.
    const auto preview = [&w](const char* button, std::function<void()> run, bool logs) {
        w.onClick(button, [&w, run = std::move(run), logs] {
            run();
            if (logs) reportApplyForecast(w);
            else markApplyForecast(w);
        });
    };
    preview("替换预览按钮8", [&w] { ReplacePreview(w.list(), w, readReplacePage(w)); }, true);
    preview("超级按钮11", [&w] { DeletePreview(w.list(), w, readDeletePage(w)); }, true);
    preview("超级按钮14", [&w] { AddPreview(w.list(), w, readAddPage(w)); }, false);
    preview("超级按钮17", [&w] { NumberingPreview(w.list(), w, readNumberingPage(w)); }, true);
}

}  // namespace kelmora
