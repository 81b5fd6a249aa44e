#pragma once
// Clicking a button of a window, as the user would.
#include <QAbstractButton>
// The kinds of button among the window's typed controls, complete so that
// they pass as QAbstractButton*.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace kelmora::test {

// Clicks the button with the mouse on a window that is shown (where the
// button must be visible), through the button's own click() on one that is
// not. Fails the test when there is no button.
inline void click(const QWidget& window, QAbstractButton* button) {
    QVERIFY(button);
    if (!window.isVisible()) {
        button->click();
        return;
    }
    QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace kelmora::test
