#pragma once
// The window without a mouse. Tab and Shift+Tab walk every control in the
// order the eye reads them: the left column top to bottom (the current page
// of the tab control included), then the file list, then the log panel, and
// round again. A group of radio buttons is one stop, its checked button
// (with none checked, the one Tab meets first); arrows move within the
// group, as they move within the list. Ctrl+Tab and Ctrl+Shift+Tab turn the
// pages wherever the focus is; F6 and Shift+F6 jump between the three panes
// (the left column, the list, the log). Enter presses the push button that
// has the focus, as Space does, and Enter in an edit box of a rule page
// presses that page's "预 览".
#include <QList>

class QWidget;

namespace kelmora {

class MainWindow;

// The controls that take the focus, in the order Tab visits them (controls
// of pages not shown are in it; Tab passes over what is not visible).
QList<QWidget*> focusChain(const MainWindow& w);

void setUpKeyboard(MainWindow& w);

}  // namespace kelmora
