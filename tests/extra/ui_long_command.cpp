// A long command (a load or a batch) as the window runs it: the window keeps
// painting, input waits until the command ends or its progress dialog is up,
// the dialog shows the count after a second and its cancel stops the command,
// and closing the window stops the command before the window goes. Input is
// delivered the way the platform delivers it, through the window system
// interface (a private Qt header).
#include <fcntl.h>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstdio>

#include "TempFolder.h"
#include "app/MainWindow.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QProgressDialog* shownProgress(MainWindow& w) {
    auto* d = w.findChild<QProgressDialog*>();
    return d && d->isVisible() ? d : nullptr;
}

// Runs the command's calls until the progress dialog shows or 5 s pass.
// Gives the dialog and how long it took.
QProgressDialog* runUntilProgress(MainWindow& w, qint64 total, qint64& done, qint64& elapsedMs) {
    QElapsedTimer t;
    t.start();
    QProgressDialog* dialog = nullptr;
    while (!dialog && t.elapsed() < 5000) {
        if (!w.keepResponsive(done++, total)) return nullptr;
        dialog = shownProgress(w);
        QThread::msleep(2);
    }
    elapsedMs = t.elapsed();
    return dialog;
}

// The C library's renames, each a millisecond late: a batch of a few thousand
// real files then runs for seconds, long enough to be interrupted.
class SlowRenames : public RenameSystem {
public:
    int renameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned int flags) override {
        QThread::msleep(1);
        ++begun;
        return RenameSystem::renameat2(oldDirFd, oldPath, newDirFd, newPath, flags);
    }
    std::atomic<int> begun{0};  // renames under way or made
};

// A shown window with the files of a folder of `files` files loaded, each
// row previewed as "new_" + its name.
void loadPreviewed(MainWindow& w, const test::Folder& dir, int files) {
    for (int i = 0; i < files; ++i) dir.file("f" + QByteArray::number(i) + ".txt");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    loadFolderCommand(w.list(), w, dir.path());
    QCOMPARE(w.list().count(), files);
    for (int r = 0; r < files; ++r) {
        FileRow& row = w.list().row(r);
        row.setCell(ColNewName, "new_" + row.cell(ColCurrentName).toByteArray());
    }
}

// Runs a batch with slow renames while `poll` is called every 10 ms, once
// the batch's first rename is under way.
void runSlowly(MainWindow& w, const std::function<void()>& poll, const std::function<void(RenameSystem& sys)>& batch) {
    SlowRenames slow;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &w, [&] {
        if (slow.begun > 0) poll();
    });
    timer.start();
    batch(slow);
    timer.stop();
}

const char kApplyAdvice[] =
    "请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，文件名将恢复为初载入是的状态！\n";

}  // namespace

class TestLongCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressAfterASecondAndItsCancel_data() {
        QTest::addColumn<qint64>("total");
        QTest::newRow("folder load: count unknown") << qint64(0);
        QTest::newRow("batch: count known") << qint64(1000000);
    }
    void progressAfterASecondAndItsCancel() {
        QFETCH(qint64, total);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.list().setBusy(true);
        qint64 done = 0, elapsed = 0;
        QProgressDialog* dialog = runUntilProgress(w, total, done, elapsed);
        QVERIFY2(dialog, "no progress shown within 5 s");
        QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
        QVERIFY2(dialog->labelText().contains(QString::number(done - 1)), qPrintable(dialog->labelText()));

        auto* cancel = dialog->findChild<QAbstractButton*>();
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(!w.keepResponsive(done, total));
        w.list().setBusy(false);
        w.endLongCommand();
        QTRY_VERIFY(!w.findChild<QProgressDialog*>());
        // The next command starts afresh.
        QVERIFY(w.keepResponsive(0, total));
        w.endLongCommand();
    }

    // While a command runs the command buttons are greyed: a click on one
    // does nothing, then or later, while the rest of the window takes its
    // input. Afterwards the buttons work again and the focus is back on the
    // button that had it.
    void commandButtonsWaitForTheCommand() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* button = w.controls().list.selectAll;
        auto* restore = w.controls().list.restoreNames;
        auto* tabs = w.controls().pages;
        QVERIFY(button && restore && tabs);
        restore->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        const auto click = [&](QWidget* target, QPoint local) {
            const QPointF at = target->mapTo(&w, QPointF(local));
            const QPointF global = w.mapToGlobal(at);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                w.windowHandle(), at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                w.windowHandle(), at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        };
        const auto runFor = [&](qint64 ms) {
            QElapsedTimer t;
            t.start();
            for (qint64 i = 1; t.elapsed() < ms; ++i) {
                QVERIFY(w.keepResponsive(i, 10));
                QThread::msleep(5);
            }
        };

        w.list().setBusy(true);
        QVERIFY(w.keepResponsive(0, 10));
        runFor(100);
        QVERIFY(!button->isEnabled());
        QVERIFY(!restore->isEnabled());
        click(button, button->rect().center());
        const int nextPage = (tabs->currentIndex() + 1) % tabs->count();
        click(tabs->tabBar(), tabs->tabBar()->tabRect(nextPage).center());
        runFor(200);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(tabs->currentIndex(), nextPage);
        w.list().setBusy(false);
        w.endLongCommand();
        QVERIFY(button->isEnabled());
        QVERIFY(restore->isEnabled());
        QCOMPARE(QApplication::focusWidget(), restore);
        QTest::qWait(50);
        QCOMPARE(clicks.count(), 0);  // nothing held back and replayed
        click(button, button->rect().center());
        QTRY_COMPARE(clicks.count(), 1);
    }

    // Closing the window during a command stops the command, then the window.
    void closingStopsTheCommandFirst() {
        MainWindow w;
        QSignalSpy closed(&w, &MainWindow::closed);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.list().setBusy(true);
        QVERIFY(w.keepResponsive(0, 10));
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(closed.count(), 0);
        QThread::msleep(110);  // past the window's event pass interval
        QVERIFY(!w.keepResponsive(1, 10));
        w.list().setBusy(false);
        w.endLongCommand();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    // A close request while a batch of real files runs, made the way the
    // platform makes it (the close box, the window menu's close, Esc), before
    // and after the progress dialog shows: the batch stops after the file
    // under way, every file has either its old or its new name, and the
    // window closes, which ends the program.
    void closeRequestStopsABatchAndEndsTheProgram_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("afterProgress");
        QTest::newRow("close box, at once") << "close" << false;
        QTest::newRow("close box, progress shown") << "close" << true;
        QTest::newRow("Esc in the window, at once") << "escape" << false;
        QTest::newRow("Esc in the window, progress shown") << "escape" << true;
        QTest::newRow("Esc in the progress dialog") << "escape in dialog" << true;
    }
    void closeRequestStopsABatchAndEndsTheProgram() {
        QFETCH(QString, request);
        QFETCH(bool, afterProgress);
        constexpr int kFiles = 3000;
        test::Folder dir;
        MainWindow w;
        QSignalSpy closed(&w, &MainWindow::closed);
        loadPreviewed(w, dir, kFiles);

        // The request comes from the window system while the batch renames:
        // at once, or once the progress dialog is up.
        bool sent = false;
        const auto poll = [&] {
            QProgressDialog* dialog = shownProgress(w);
            if (sent || (afterProgress && !dialog)) return;
            sent = true;
            if (request == "close") {
                QWindowSystemInterface::handleCloseEvent(w.windowHandle());
            } else {
                QWindow* to = request == "escape in dialog" ? dialog->windowHandle() : w.windowHandle();
                QWindowSystemInterface::handleKeyEvent(to, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QWindowSystemInterface::handleKeyEvent(to, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            }
        };
        runSlowly(w, poll, [&](RenameSystem& sys) { ApplyNewNames(w.list(), w, sys); });
        QVERIFY(sent);

        int renamed = 0;
        for (int r = 0; r < kFiles; ++r) {
            const FileRow& row = w.list().row(r);
            const QString loaded = toUnicode(row.cell(ColLoadedName));
            const QByteArray onDisk = QFile::encodeName(loaded);
            const bool done = row.cell(ColStatus) == QByteArrayView(lit("成功"));
            renamed += done ? 1 : 0;
            // Under its old name or its new one, never both, never neither.
            QVERIFY2(dir.holds(onDisk) != dir.holds("new_" + onDisk), qPrintable(loaded));
            QCOMPARE(dir.holds("new_" + onDisk), done);
        }
        QVERIFY2(renamed > 0 && renamed < kFiles, qPrintable(QString::number(renamed)));
        // The closing line says the batch stopped, with the rows done and not done.
        const QString stopped = QString::fromUtf8("\n【最终】执行 中途停止  已执行命令 %1 条，未执行 %2 条\n")
                                    .arg(renamed)
                                    .arg(kFiles - renamed);
        QVERIFY2(w.logPanel()->toPlainText().endsWith(stopped + QString::fromUtf8(kApplyAdvice)),
                 qPrintable(w.logPanel()->toPlainText()));
        QCOMPARE(QDir(QFile::decodeName(dir.path())).entryList(QDir::Files).size(), kFiles);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    // The progress dialog's cancel stops a restore of real files; its
    // closing line says it stopped, with the rows done and not done.
    void cancelledRestoreSaysSo() {
        constexpr int kFiles = 3000;
        test::Folder dir;
        MainWindow w;
        loadPreviewed(w, dir, kFiles);
        ApplyNewNames(w.list(), w);
        bool cancelled = false;
        const auto poll = [&] {
            QProgressDialog* dialog = shownProgress(w);
            if (cancelled || !dialog) return;
            cancelled = true;
            dialog->findChild<QAbstractButton*>()->click();
        };
        runSlowly(w, poll, [&](RenameSystem& sys) { RestoreLoadedNames(w.list(), w, sys); });
        QVERIFY(cancelled);

        int restored = 0;
        for (int r = 0; r < kFiles; ++r) restored += w.list().row(r).cell(ColStatus) == QByteArrayView(lit("还原成功"));
        QVERIFY2(restored > 0 && restored < kFiles, qPrintable(QString::number(restored)));
        const QString log = w.logPanel()->toPlainText();
        QVERIFY2(log.endsWith(
                     QString::fromUtf8("\n还原中途停止： 已处理 %1 条，未处理 %2 条，未处理的文件仍是现在的名字！ \n")
                         .arg(restored)
                         .arg(kFiles - restored)),
                 qPrintable(log.right(200)));
        QVERIFY(!log.contains(QString::fromUtf8("还原结束")));
    }
};

QTEST_MAIN(TestLongCommand)
#include "ui_long_command.moc"
