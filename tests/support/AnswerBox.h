#pragma once
// Answering the window's next message box from a test.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace kelmora::test {

struct BoxSeen {
    QString text, title;
    bool shown = false;
};

// Answers the next message box with the given button and notes what it said.
inline void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return answerNextBox(seen, button);
        seen = {box->text(), box->windowTitle(), true};
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

}  // namespace kelmora::test
