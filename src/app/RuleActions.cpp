// The 预 览 buttons of the four rule pages: each reads its page's controls
// at the moment of the click and runs its preview on the file list.
#include <initializer_list>
#include <utility>

#include "app/ApplyForecastView.h"
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "rules/AddPreview.h"
#include "rules/DeletePreview.h"
#include "rules/NumberingPreview.h"
#include "rules/ReplacePreview.h"

namespace kelmora {
namespace {

// The mode of the first checked radio button of a group, the buttons given in
// the order the rule tests them; none when no button is checked.
template <class Mode>
Mode checkedMode(const MainWindow& w, std::initializer_list<std::pair<const char*, Mode>> buttons, Mode none) {
    for (const auto& [button, mode] : buttons)
        if (w.isChecked(button)) return mode;
    return none;
}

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
    p.mode = checkedMode(w,
                         {{"单选框1", DeleteMode::Range},
                          {"单选框3", DeleteMode::RemoveText},
                          {"单选框4", DeleteMode::AfterMarker},
                          {"单选框12", DeleteMode::BeforeMarker},
                          {"单选框8", DeleteMode::Class},
                          {"单选框9", DeleteMode::Class},
                          {"单选框10", DeleteMode::Class},
                          {"单选框11", DeleteMode::Class}},
                         DeleteMode::None);
    p.rangeFirst = w.editText("编辑框1");
    p.rangeLast = w.editText("编辑框2");
    p.textToRemove = w.editText("编辑框4");
    p.afterMarkerText = w.editText("编辑框5");
    p.beforeMarkerText = w.editText("编辑框6");
    p.drop.letters = w.isChecked("单选框8");
    p.drop.hanzi = w.isChecked("单选框9");
    p.drop.digits = w.isChecked("单选框10");
    p.drop.symbols = w.isChecked("单选框11");
    return p;
}

AddPage readAddPage(const MainWindow& w) {
    AddPage p;
    p.mode = checkedMode(w,
                         {{"单选框15", AddMode::Prefix},
                          {"单选框16", AddMode::Suffix},
                          {"单选框17", AddMode::AfterMarker},
                          {"单选框18", AddMode::BeforeMarker}},
                         AddMode::None);
    p.prefixText = w.editText("编辑框7");
    p.suffixText = w.editText("编辑框8");
    p.afterMarkerText = w.editText("编辑框9");
    p.afterAddition = w.editText("编辑框10");
    p.beforeMarkerText = w.editText("编辑框11");
    p.beforeAddition = w.editText("编辑框12");
    return p;
}

NumberingPage readNumberingPage(const MainWindow& w) {
    NumberingPage p;
    p.start = w.editText("编辑框13");
    p.place = checkedMode(w, {{"单选框2", NumberPlace::Front}, {"单选框5", NumberPlace::Back}},
                          NumberPlace::None);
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
            w.applyForecast().previewDone(logs);
        });
    };
    preview("替换预览按钮8", [&w] { ReplacePreview(w.list(), w, readReplacePage(w)); }, true);
    preview("超级按钮11", [&w] { DeletePreview(w.list(), w, readDeletePage(w)); }, true);
    preview("超级按钮14", [&w] { AddPreview(w.list(), w, readAddPage(w)); }, false);
    preview("超级按钮17", [&w] { NumberingPreview(w.list(), w, readNumberingPage(w)); }, true);
}

}  // namespace kelmora
