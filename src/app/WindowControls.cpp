#include "app/WindowControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "app/LogPanel.h"

namespace kelmora {
namespace {

class Binder {
public:
    explicit Binder(const QHash<QString, QWidget*>& byName) : byName_(byName) {}

    template <class T>
    void operator()(T*& member, const char* name) const {
        member = qobject_cast<T*>(byName_.value(QString::fromUtf8(name)));
        if (!member) qFatal("control %s is missing or of another kind", name);
    }

private:
    const QHash<QString, QWidget*>& byName_;
};

}  // namespace

WindowControls bindWindowControls(const QHash<QString, QWidget*>& byName) {
    const Binder bind(byName);
    WindowControls c;
    bind(c.commands, "分组框1");
    bind(c.pages, "高级选择夹1");
    bind(c.fileList, "超级列表框1");
    bind(c.log, "编辑框3");

    ListControls& l = c.list;
    bind(l.loadFolder, "载入目录按钮");
    bind(l.selectAll, "全选超级按钮");
    bind(l.invertChecks, "反选超级按钮");
    bind(l.clearList, "超级按钮4");
    bind(l.restoreNames, "超级按钮1");

    PrepControls& p = c.prep;
    bind(p.extension, "过滤编辑框");
    bind(p.keepExtension, "过滤保留单选框2");
    bind(p.removeExtension, "过滤删去单选框1");
    bind(p.filter, "开始过滤按钮");
    bind(p.newestFirst, "排序单选框1");
    bind(p.oldestFirst, "排序单选框2");
    bind(p.sort, "开始过滤按钮1");

    ReplaceControls& r = c.replace;
    bind(r.replaceInName, "选择框2");
    bind(r.find, "替换文本编辑框");
    bind(r.replaceWith, "替换文本编辑框2");
    bind(r.keepLetters, "选择框3");
    bind(r.keepDigits, "选择框5");
    bind(r.keepSymbols, "选择框4");
    bind(r.pinyin, "选择框6");
    bind(r.initials, "选择框7");
    bind(r.preview, "替换预览按钮8");
    bind(r.start, "超级按钮9");

    DeleteControls& d = c.remove;
    bind(d.removeText, "单选框3");
    bind(d.textToRemove, "编辑框4");
    bind(d.afterMarker, "单选框4");
    bind(d.afterMarkerText, "编辑框5");
    bind(d.beforeMarker, "单选框12");
    bind(d.beforeMarkerText, "编辑框6");
    bind(d.dropLetters, "单选框8");
    bind(d.dropHanzi, "单选框9");
    bind(d.dropDigits, "单选框10");
    bind(d.dropSymbols, "单选框11");
    bind(d.range, "单选框1");
    bind(d.rangeFirst, "编辑框1");
    bind(d.rangeLast, "编辑框2");
    bind(d.preview, "超级按钮11");
    bind(d.start, "超级按钮12");

    AddControls& a = c.add;
    bind(a.prefix, "单选框15");
    bind(a.prefixText, "编辑框7");
    bind(a.suffix, "单选框16");
    bind(a.suffixText, "编辑框8");
    bind(a.afterMarker, "单选框17");
    bind(a.afterMarkerText, "编辑框9");
    bind(a.afterAddition, "编辑框10");
    bind(a.beforeMarker, "单选框18");
    bind(a.beforeMarkerText, "编辑框11");
    bind(a.beforeAddition, "编辑框12");
    bind(a.preview, "超级按钮14");
    bind(a.start, "超级按钮15");

    NumberingControls& n = c.numbering;
    bind(n.firstNumber, "编辑框13");
    bind(n.front, "单选框2");
    bind(n.back, "单选框5");
    bind(n.separator, "选择框1");
    bind(n.pad, "选择框8");
    bind(n.preview, "超级按钮17");
    bind(n.start, "超级按钮18");

    ExtensionControls& e = c.extension;
    bind(e.newExtension, "编辑框15");
    bind(e.change, "替换预览按钮1");

    HistoryControls& h = c.history;
    bind(h.batches, "改名记录列表框");
    bind(h.folder, "改名记录文件夹标签");
    bind(h.undo, "撤销改名按钮");
    bind(h.clear, "清空记录按钮");
    return c;
}

Text editText(const QLineEdit* edit) { return fromUnicode(edit->text()); }

}  // namespace kelmora
