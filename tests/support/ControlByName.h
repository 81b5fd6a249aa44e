#pragma once
// A control of the window found by its object name, as the control table
// names it; null when there is none of that name and kind.
#include <QString>
#include <QWidget>

namespace kelmora::test {

template <class T = QWidget>
T* control(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromUtf8(name));
}

}  // namespace kelmora::test
