#include "app/InputRules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "text/ByteOps.h"

namespace kelmora {
namespace {

bool isDigitOrMinus(QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; }

// True when every printable character is a digit or '-'. Control keys
// (Backspace, Delete, Tab) carry control characters and pass.
bool typedTextAllowed(const QString& text) {
    for (QChar c : text)
        if (c.isPrint() && !isDigitOrMinus(c)) return false;
    return true;
}

class DigitFilter : public QObject {
public:
    DigitFilter(QLineEdit* edit, bool wholeNumber) : QObject(edit), wholeNumber_(wholeNumber) {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Shortcuts with Ctrl carry control characters or none and pass.
            if (!key->text().isEmpty() && !(key->modifiers() & Qt::ControlModifier) && !typedTextAllowed(key->text()))
                return true;
            break;
        }
        case QEvent::InputMethod: {
            // Characters composed by an input method are typed characters too.
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (!typedTextAllowed(im->commitString())) {
                QInputMethodEvent cleared(QString(), {});
                cleared.setCommitString(QString(), im->replacementStart(), im->replacementLength());
                QCoreApplication::sendEvent(watched, &cleared);
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            // A context menu opening over the box takes the focus only for a while.
            if (wholeNumber_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                auto* edit = static_cast<QLineEdit*>(watched);
                const QString n = normalisedWholeNumber(edit->text());
                if (n != edit->text()) edit->setText(n);
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool wholeNumber_;
};

}  // namespace

void acceptOnlyDigits(QLineEdit* edit) { new DigitFilter(edit, false); }
void acceptWholeNumber(QLineEdit* edit) { new DigitFilter(edit, true); }

QString normalisedWholeNumber(const QString& text) {
    // The number is read from ASCII characters only; Latin-1 turns every
    // character beyond it into a byte that ends the number, as it should.
    const qint32 value = ClampToInt32(readWholeNumber(text.toLatin1()));
    return value == 0 ? QString() : QString::number(value);
}

}  // namespace kelmora
