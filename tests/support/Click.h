#pragma once
// Clicking a button of a window by its object name.
#include <QAbstractButton>
#include <QtTest>

namespace kelmora::test {

// Clicks the window's button of that object name as the user would: with the
// mouse on a window that is shown (where the button must be visible), through
// the button's own click() on one that is not. Fails the test when the
// window has no such button.
inline void click(const QWidget& window, const char* name) {
    auto* button = window.findChild<QAbstractButton*>(QString::fromUtf8(name));
    QVERIFY2(button, name);
    if (!window.isVisible()) {
        button->click();
        return;
    }
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace kelmora::test
