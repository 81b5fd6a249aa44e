#include <QApplication>
#include <QEvent>

#include "app/MainWindow.h"
#include "app/Style.h"
#include "text/TextScript.h"

namespace {

// Closing the main window ends the program, even while a window of its own
// (the update question, say) is still open.
class QuitWhenClosed : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelmora"));
    QApplication::setFont(kelmora::programFont());
    QApplication::setQuitOnLastWindowClosed(false);

    // The character routines' host lives from here to the end of the program.
    kelmora::CreateTextScript();
    int rc = 0;
    {
        // Its construction wires the commands, the drops and the update check.
        kelmora::MainWindow window;
        QuitWhenClosed quitWhenClosed;
        window.installEventFilter(&quitWhenClosed);
        window.show();
        rc = app.exec();
    }
    kelmora::ReleaseTextScript();
    return rc;
}
