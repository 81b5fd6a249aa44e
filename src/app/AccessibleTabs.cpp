/*
 * Gives the tab bar an accessible tree. AccessibleTabs stands for the bar and hands out one
 * PageTab child per tab index. Each child is registered with QAccessible the first time it is
 * asked for and kept by id in tabs_, so repeated queries return the same interface until the bar's
 * interface is destroyed and deletes them all. A PageTab holds only a guarded pointer to the bar
 * and its index, and reads caption, tool tip, rectangle and state from the bar at every call.
 * Pressing a tab through its action interface makes it the bar's current tab.
 */
#include "app/AccessibleTabs.h"

#include <QPointer>
#include <QTabBar>

namespace kelmora {
namespace {

class PageTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // A tab whose bar is gone, or whose index has fallen past the bar's count after tabs were
    // removed, answers with empty texts, an empty rectangle and an empty state, and doAction
    // ignores it.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return QString();
        // Mnemonic markers are dropped, so a caption "&Files" is read as "Files".
        if (t == QAccessible::Name) return bar_->tabText(index_).remove(u'&');
        if (t == QAccessible::Description) return bar_->tabToolTip(index_);
        return QString();
    }
    QRect rect() const override {
        // tabRect is in bar coordinates; only its top-left corner is mapped to the screen and the
        // size is kept, giving the screen rectangle the accessibility API expects.
        if (!isValid() || !bar_->isTabVisible(index_)) return QRect();
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = bar_->currentIndex() == index_;
        // Only the current tab can be focused, and only while the bar itself holds the keyboard
        // focus.
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        s.offscreen = s.invisible;
        return s;
    }
    // Only the action interface is offered; every other interface type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the bar is destroyed, which isValid and window() test before touching it.
    QPointer<QTabBar> bar_;
    int index_;
};

}  // namespace

AccessibleTabs::AccessibleTabs(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

AccessibleTabs::~AccessibleTabs() {
    // Each interface that child() registered is deleted here by id, so none outlives the bar's
    // interface that counted it.
    for (const QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
}

QTabBar* AccessibleTabs::bar() const { return static_cast<QTabBar*>(widget()); }

// With no tabs, currentIndex is -1 and tabText gives an empty name.
QString AccessibleTabs::text(QAccessible::Text t) const {
    // The strip is called by the tab that is current, as its page shows.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return bar()->tabText(bar()->currentIndex()).remove(u'&');
    return QAccessibleWidget::text(t);
}

// Counts the bar's tabs, not tabs_, so tabs whose interfaces are not made yet still count.
int AccessibleTabs::childCount() const { return bar()->count(); }

QAccessibleInterface* AccessibleTabs::child(int index) const {
    if (index < 0 || index >= bar()->count()) return nullptr;
    // Interfaces are made in index order up to the one asked for. On a fresh list, asking for
    // child 3 registers tabs 0 to 3, so tabs_[i] always stands for index i.
    while (tabs_.size() <= index) {
        tabs_.append(QAccessible::registerAccessibleInterface(new PageTab(bar(), int(tabs_.size()))));
    }
    return QAccessible::accessibleInterface(tabs_[index]);
}

// Only interfaces already made by child() are searched, so an interface not found here gives -1.
int AccessibleTabs::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < tabs_.size(); ++i)
        if (QAccessible::accessibleInterface(tabs_[i]) == child) return i;
    return -1;
}

QAccessibleInterface* AccessibleTabs::childAt(int x, int y) const {
    // The point comes in screen coordinates and is mapped into the bar; tabAt gives -1 off every
    // tab, which becomes null.
    const int i = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return i >= 0 ? child(i) : nullptr;
}

// With no current tab, the index -1 is rejected by child() and gives null.
QAccessibleInterface* AccessibleTabs::focusChild() const {
    return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
}

}  // namespace kelmora
