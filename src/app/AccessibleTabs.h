#pragma once
// The tab strip of the tab control as assistive technology sees it: a list
// of page tabs, each named by its caption, selected when its page shows,
// focused when the strip has the focus and it is the current tab, pressed to
// show its page. The strip's scroll arrows, never shown with the program's
// tight tabs, are not part of it.
#include <QAccessibleWidget>
#include <QList>

class QTabBar;

namespace kelmora {

class AccessibleTabs : public QAccessibleWidget {
public:
    explicit AccessibleTabs(QTabBar* bar);
    ~AccessibleTabs() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    QTabBar* bar() const;
    mutable QList<QAccessible::Id> tabs_;  // one interface per tab, made when first asked for
};

}  // namespace kelmora
