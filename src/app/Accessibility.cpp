#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "app/AccessibleLog.h"
#include "app/AccessibleTabs.h"
#include "app/ControlTable.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"
#include "app/SpinButton.h"

namespace kelmora {
namespace {

struct OwnName {
    const char* control;
    const char* name;
};

// Controls whose captions around them say too little, or that have none.
const OwnName kOwnNames[] = {
    {"超级列表框1", "文件列表"},    {"编辑框3", "日志"},
    {"分组框3", "扩展名过滤"},      {"分组框4", "按创建时间排序"},
    {"高级选择夹1", "功能页"},      {"编辑框1", "从第几个字符"},
    {"编辑框2", "到第几个字符"},    {"编辑框10", "后添加的内容"},
    {"编辑框12", "前添加的内容"},   {"编辑框14", "关于"},
    {"改名记录列表框", "改名记录"},
};

const char* ownName(const char* control) {
    for (const OwnName& n : kOwnNames)
        if (qstrcmp(n.control, control) == 0) return n.name;
    return nullptr;
}

bool isCaptionKind(ControlKind k) {
    return k == ControlKind::Label || k == ControlKind::TransparentLabel || k == ControlKind::CheckBox ||
           k == ControlKind::RadioButton;
}

// A caption as a name: without the colon and blanks after it.
QString spoken(const char* caption) {
    QString s = QString::fromUtf8(caption).trimmed();
    while (s.endsWith(u'：') || s.endsWith(u':')) s.chop(1);
    return s.trimmed();
}

const ControlSpec* specNamed(const char* name) {
    for (const ControlSpec& s : controlTable())
        if (qstrcmp(s.name, name) == 0) return &s;
    return nullptr;
}

// The page a control is on; null outside the tab control.
const ControlSpec* pageOf(const ControlSpec& s) {
    for (const ControlSpec* c = specNamed(s.container); c; c = specNamed(c->container))
        if (c->kind == ControlKind::Page) return c;
    return nullptr;
}

// The name of an edit box: the caption before it in its container, with the
// caption after it where the one before repeats on the page.
QString editName(const std::vector<ControlSpec>& table, size_t row, QLabel** buddy, const QWidget& window) {
    const ControlSpec& e = table[row];
    const ControlSpec* before = nullptr;
    const ControlSpec* after = nullptr;
    for (size_t i = row; i-- > 0;) {
        if (qstrcmp(table[i].container, e.container) != 0) continue;
        if (isCaptionKind(table[i].kind)) before = &table[i];
        break;
    }
    for (size_t i = row + 1; i < table.size(); ++i) {
        if (qstrcmp(table[i].container, e.container) != 0) continue;
        if (table[i].kind == ControlKind::SpinButton) continue;
        if (table[i].kind == ControlKind::Label) after = &table[i];
        break;
    }
    if (!before) return QString();
    if (before->kind == ControlKind::Label || before->kind == ControlKind::TransparentLabel)
        *buddy = window.findChild<QLabel*>(QString::fromUtf8(before->name));
    QString name = spoken(before->caption);
    const ControlSpec* page = pageOf(e);
    int same = 0;
    for (const ControlSpec& s : table)
        if (isCaptionKind(s.kind) && pageOf(s) == page && spoken(s.caption) == name) ++same;
    if (same > 1 && after) name += spoken(after->caption);
    return name;
}

QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kelmora::LogPanel")) return new AccessibleLog(static_cast<LogPanel*>(object));
    // The main window is a frame, as a top-level window of its own.
    if (className == QLatin1String("kelmora::MainWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // Tab strips: the tabs and nothing else.
    if (className == QLatin1String("QTabBar")) return new AccessibleTabs(static_cast<QTabBar*>(object));
    // The pair of arrows: a group of two buttons.
    if (className == QLatin1String("kelmora::SpinButton"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setUpAccessibility(MainWindow& w) {
    const std::vector<ControlSpec>& table = controlTable();
    for (size_t row = 0; row < table.size(); ++row) {
        const ControlSpec& s = table[row];
        QWidget* c = w.findChild<QWidget*>(QString::fromUtf8(s.name));
        if (!c) continue;
        const ControlSpec* page = pageOf(s);
        if (const char* own = ownName(s.name)) {
            c->setAccessibleName(QString::fromUtf8(own));
        } else if (s.kind == ControlKind::Edit) {
            QLabel* buddy = nullptr;
            c->setAccessibleName(editName(table, row, &buddy, w));
            if (buddy) buddy->setBuddy(c);
        } else if (s.kind == ControlKind::GroupBox && *s.caption) {
            // A box is its title, not the title of the box around it.
            c->setAccessibleName(QString::fromUtf8(s.caption));
        } else if (s.kind == ControlKind::Page) {
            // The page behind its tab, named as the tab.
            c->parentWidget()->setAccessibleName(QString::fromUtf8(s.caption));
        } else if (s.kind == ControlKind::SpinButton) {
            auto* spin = static_cast<SpinButton*>(c);
            spin->setAccessibleName(QStringLiteral("调节器"));
            spin->upArrow()->setAccessibleName(QStringLiteral("向上"));
            spin->downArrow()->setAccessibleName(QStringLiteral("向下"));
            // Which of the page's two it is: the one beside this edit box.
            if (row > 0 && table[row - 1].kind == ControlKind::Edit)
                if (const char* beside = ownName(table[row - 1].name))
                    spin->setAccessibleDescription(QString::fromUtf8(beside));
        }
        // The page's buttons bear the same captions on every page: each
        // says which page it works for.
        if (page && s.kind == ControlKind::PushButton)
            c->setAccessibleDescription(QString::fromUtf8(page->caption) + QStringLiteral("页"));
    }
}

}  // namespace kelmora
