// The 预 览 buttons of the four rule pages: each reads its page's controls
// at the moment of the click and runs its preview on the file list.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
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
Mode checkedMode(std::initializer_list<std::pair<const QAbstractButton*, Mode>> buttons, Mode none) {
    for (const auto& [button, mode] : buttons)
        if (button->isChecked()) return mode;
    return none;
}

ReplacePage readReplacePage(const ReplaceControls& c) {
    ReplacePage p;
    p.replaceInName = c.replaceInName->isChecked();
    p.find = editText(c.find);
    p.replaceWith = editText(c.replaceWith);
    p.keep.letters = c.keepLetters->isChecked();
    p.keep.digits = c.keepDigits->isChecked();
    p.keep.symbols = c.keepSymbols->isChecked();
    p.keep.pinyin = c.pinyin->isChecked();
    p.keep.initials = c.initials->isChecked();
    return p;
}

DeletePage readDeletePage(const DeleteControls& c) {
    DeletePage p;
    p.mode = checkedMode<DeleteMode>({{c.range, DeleteMode::Range},
                                      {c.removeText, DeleteMode::RemoveText},
                                      {c.afterMarker, DeleteMode::AfterMarker},
                                      {c.beforeMarker, DeleteMode::BeforeMarker},
                                      {c.dropLetters, DeleteMode::Class},
                                      {c.dropHanzi, DeleteMode::Class},
                                      {c.dropDigits, DeleteMode::Class},
                                      {c.dropSymbols, DeleteMode::Class}},
                                     DeleteMode::None);
    p.rangeFirst = editText(c.rangeFirst);
    p.rangeLast = editText(c.rangeLast);
    p.textToRemove = editText(c.textToRemove);
    p.afterMarkerText = editText(c.afterMarkerText);
    p.beforeMarkerText = editText(c.beforeMarkerText);
    p.drop.letters = c.dropLetters->isChecked();
    p.drop.hanzi = c.dropHanzi->isChecked();
    p.drop.digits = c.dropDigits->isChecked();
    p.drop.symbols = c.dropSymbols->isChecked();
    return p;
}

AddPage readAddPage(const AddControls& c) {
    AddPage p;
    p.mode = checkedMode<AddMode>({{c.prefix, AddMode::Prefix},
                                   {c.suffix, AddMode::Suffix},
                                   {c.afterMarker, AddMode::AfterMarker},
                                   {c.beforeMarker, AddMode::BeforeMarker}},
                                  AddMode::None);
    p.prefixText = editText(c.prefixText);
    p.suffixText = editText(c.suffixText);
    p.afterMarkerText = editText(c.afterMarkerText);
    p.afterAddition = editText(c.afterAddition);
    p.beforeMarkerText = editText(c.beforeMarkerText);
    p.beforeAddition = editText(c.beforeAddition);
    return p;
}

NumberingPage readNumberingPage(const NumberingControls& c) {
    NumberingPage p;
    p.start = editText(c.firstNumber);
    p.place = checkedMode<NumberPlace>({{c.front, NumberPlace::Front}, {c.back, NumberPlace::Back}}, NumberPlace::None);
    p.separator = c.separator->isChecked();
    p.pad = c.pad->isChecked();
    return p;
}

}  // namespace

void wireRules(MainWindow& w) {
    // After each preview, the rows whose new names would fail are marked and,
    // once marked, counted in the log below the preview's own line. The add
    // preview writes nothing to the log, so its marks speak alone.
    const auto preview = [&w](QAbstractButton* button, std::function<void()> run, bool logs) {
        w.onClick(button, [&w, run = std::move(run), logs] {
            run();
            w.applyForecast().previewDone(logs);
        });
    };
    const WindowControls& c = w.controls();
    preview(
        c.replace.preview, [&w] { ReplacePreview(w.list(), w, readReplacePage(w.controls().replace)); }, true);
    preview(
        c.remove.preview, [&w] { DeletePreview(w.list(), w, readDeletePage(w.controls().remove)); }, true);
    preview(
        c.add.preview, [&w] { AddPreview(w.list(), w, readAddPage(w.controls().add)); }, false);
    preview(
        c.numbering.preview, [&w] { NumberingPreview(w.list(), w, readNumberingPage(w.controls().numbering)); }, true);
}

}  // namespace kelmora
