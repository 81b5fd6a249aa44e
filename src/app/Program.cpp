#include "app/Program.h"

#include <malloc.h>
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "app/MainWindow.h"
#include "app/ProgramTexts.h"
#include "app/Style.h"
#include "app/Version.h"

namespace kelmora {

// bench_window, 300,000 files: without these settings the peak of a command is 638-686 bytes a file, not 578-589.
void setUpMemory() {
    // With 100,000 files every command builds and drops arrays of tens of
    // megabytes (a plan's steps, a forecast's outcome). By default the C
    // library maps each such array afresh and hands freed memory back to the
    // system at once, so the next command touches new pages again, one page
    // fault each: a tenth of a second of a stalled window on a virtual
    // machine. Large arrays come from the heap instead, and freed memory is
    // kept for the next command up to a limit.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // One heap for every thread: the failure marks are worked out on a thread
    // of their own, and with a heap of its own that thread would keep the
    // memory of its last forecast while the window's next command takes as
    // much again from the main heap.
    mallopt(M_ARENA_MAX, 1);
}

void setUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("Kelmora"));
    app.setApplicationVersion(QStringLiteral(KELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelmora.Kelmora"));
    // The program speaks Chinese whatever the system's language, and so do
    // Qt's own dialogs: the message boxes' buttons, the folder picker, the
    // progress dialog.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    loadQtChineseTexts(app);
    QApplication::setStyle(new ProgramStyle);
    QApplication::setFont(programFont());
    // Closing the main window ends the program, even while a window of its
    // own (the update question, say) is still open: see runProgram.
    QApplication::setQuitOnLastWindowClosed(false);
}

void runProgram(QApplication& app, const WindowServices& services, const std::function<void(MainWindow&)>& shown) {
    int rc = 0;
    {
        // Its construction wires the commands, the drops and the update check.
        MainWindow window(services);
        QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        if (shown) shown(window);
        window.show();
        rc = app.exec();
    }
    std::fflush(nullptr);
    // Leaving through the application object's destructor would wait for the
    // network layer's own threads, which may sit in a name lookup for half a
    // minute when the network is down.
    std::_Exit(rc);
}

}  // namespace kelmora
