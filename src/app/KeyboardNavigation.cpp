#include "app/KeyboardNavigation.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "app/ControlTable.h"
#include "app/InputRules.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"

namespace kelmora {
namespace {

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The table's rows as a tree, each container's rows in table order; a
// row's controls follow it before its next sibling.
void walk(const MainWindow& w, const char* container, QList<QWidget*>& chain) {
    for (const ControlSpec& s : controlTable()) {
        if (qstrcmp(s.container, container) != 0) continue;
        QWidget* c = w.findChild<QWidget*>(QString::fromUtf8(s.name));
        // The tab control takes the focus on its tabs.
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) c = tabs->tabBar();
        if (c && s.kind != ControlKind::Page && (c->focusPolicy() & Qt::TabFocus)) chain.append(c);
        walk(w, s.name, chain);
    }
}

// Keys that belong to the window as a whole, wherever its focus is: the
// page turns and the jumps between panes. Installed on the application, so
// that a control never keeps them for itself.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(MainWindow& w) : QObject(&w), window_(w) { qApp->installEventFilter(this); }
    ~WindowKeys() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &window_) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool back = mods & Qt::ShiftModifier;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier) &&
            !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
            turnPage(back || key->key() == Qt::Key_Backtab ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_F6 && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) {
            jumpPane(back ? -1 : 1);
            return true;
        }
        return false;
    }

private:
    void turnPage(int step) {
        QTabWidget* pages = window_.controls().pages;
        const int n = pages->count();
        if (n == 0) return;
        QWidget* focus = QApplication::focusWidget();
        const bool inPages = focus && pages->isAncestorOf(focus);
        pages->setCurrentIndex((pages->currentIndex() + step + n) % n);
        // A control of the page that went stays out of sight: the focus
        // goes to the tabs, which now show the new page.
        if (inPages) pages->tabBar()->setFocus(Qt::TabFocusReason);
    }

    void jumpPane(int step) {
        const WindowControls& c = window_.controls();
        QWidget* const panes[] = {c.commands, c.fileList, c.log};
        QWidget* focus = QApplication::focusWidget();
        int at = 0;
        for (int i = 0; i < 3; ++i)
            if (focus && (focus == panes[i] || panes[i]->isAncestorOf(focus))) at = i;
        if (focus && c.commands->isAncestorOf(focus)) lastInCommands_ = focus;
        const int next = (at + step + 3) % 3;
        if (next != 0) {
            panes[next]->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Back into the left column: where the focus was there, else its first control.
        QWidget* target = lastInCommands_;
        if (!target || !target->isVisible() || !target->isEnabled()) target = c.list.loadFolder;
        target->setFocus(Qt::OtherFocusReason);
    }

    MainWindow& window_;
    QPointer<QWidget> lastInCommands_;
};

// The list, given the focus by the keyboard, has a current row for its
// arrows and Space to act on, and for a screen reader to read: the first.
class CurrentRowOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            return false;
        auto* view = static_cast<QTableView*>(watched);
        QAbstractItemModel* model = view->model();
        if (model && !view->currentIndex().isValid() && model->rowCount() > 0)
            view->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
        return false;
    }
};

// Enter on a push button presses it, as Space does.
class EnterPresses : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event))) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    }
};

// Enter in an edit box presses the page's 预 览. The edit box that rewrites
// its number on losing the focus (`wholeNumber`) does so first, as a click
// on the button would have made it.
void previewOnEnter(std::initializer_list<QLineEdit*> edits, QPushButton* preview,
                    const QLineEdit* wholeNumber = nullptr) {
    for (QLineEdit* e : edits) {
        QObject::connect(e, &QLineEdit::returnPressed, preview, [e, preview, wholeNumber] {
            if (e == wholeNumber) {
                const QString n = normalisedWholeNumber(e->text());
                if (n != e->text()) e->setText(n);
            }
            if (preview->isEnabled()) preview->click();
        });
    }
}

}  // namespace

QList<QWidget*> focusChain(const MainWindow& w) {
    QList<QWidget*> chain;
    walk(w, "", chain);
    return chain;
}

void setUpKeyboard(MainWindow& w) {
    const WindowControls& c = w.controls();
    // Tab leaves the list for the next control; arrows move within it.
    c.fileList->setTabKeyNavigation(false);
    c.fileList->installEventFilter(new CurrentRowOnFocus(c.fileList));
    // The tab strip's scroll arrows are never shown: no stop for Tab.
    for (QToolButton* arrow : c.pages->tabBar()->findChildren<QToolButton*>()) arrow->setFocusPolicy(Qt::NoFocus);

    // The tab control hands its focus to its tabs: one stop, the tabs'.
    c.pages->setFocusPolicy(Qt::NoFocus);
    c.pages->tabBar()->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget*> chain = focusChain(w);
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The window opens with the focus on its first control.
    chain.first()->setFocus(Qt::OtherFocusReason);

    auto* enter = new EnterPresses(&w);
    for (QPushButton* b : w.findChildren<QPushButton*>()) b->installEventFilter(enter);
    previewOnEnter({c.replace.find, c.replace.replaceWith}, c.replace.preview);
    const DeleteControls& d = c.remove;
    previewOnEnter({d.textToRemove, d.afterMarkerText, d.beforeMarkerText, d.rangeFirst, d.rangeLast}, d.preview,
                   d.rangeFirst);
    const AddControls& a = c.add;
    previewOnEnter(
        {a.prefixText, a.suffixText, a.afterMarkerText, a.afterAddition, a.beforeMarkerText, a.beforeAddition},
        a.preview);
    previewOnEnter({c.numbering.firstNumber}, c.numbering.preview);

    new WindowKeys(w);
}

}  // namespace kelmora
