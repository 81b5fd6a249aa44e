// The window while 开 始 renames, or a load lists, on a share stand-in whose
// renames or lookups wait until released (kelmora_delayfs): its event loop
// keeps running (a timer keeps ticking) while a call waits, and the command
// ends as it would have; so does the start-up look at a batch killed
// halfway. Needs /dev/fuse (exits 77 without).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Click.h"
#include "DelayMount.h"
#include "ListCells.h"
#include "LoadedRows.h"
#include "RecordingUi.h"
#include "app/MainWindow.h"
#include "apply/ApplyNewNames.h"
#include "filelist/Load.h"
#include "text/TextScript.h"

using namespace kelmora;
using kelmora::testing::DelayMount;

class TestShareWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // 开 始 while a rename does not return until released: every rename of
    // one folder held, or the rename of one file of two folders while the
    // other folder's renames go on and end.
    void timerTicksWhileARenameWaits_data() {
        QTest::addColumn<QList<QByteArray>>("folders");  // a folder's name, "" for the mount's root
        QTest::addColumn<QByteArray>("hold");            // the mount's command holding renames
        QTest::addColumn<QByteArray>("named");           // the file the dialog names, below the mount
        QTest::newRow("every rename") << QList<QByteArray>{""} << QByteArray("hold") << QByteArray("f0.txt");
        QTest::newRow("one of two folders")
            << QList<QByteArray>{"a", "b"} << QByteArray("hold-rename a0.txt") << QByteArray("a/a0.txt");
    }
    void timerTicksWhileARenameWaits() {
        QFETCH(QList<QByteArray>, folders);
        QFETCH(QByteArray, hold);
        QFETCH(QByteArray, named);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray source = QFile::encodeName(dir.path()) + "/source";
        const QByteArray mountPoint = QFile::encodeName(dir.path()) + "/mount";
        QVERIFY(QDir().mkpath(QString::fromUtf8(mountPoint)));
        // Ten files a folder, named after it: f0.txt... in the root, a0.txt... in a.
        const auto namesIn = [](const QByteArray& folder) {
            QList<QByteArray> names;
            for (int i = 0; i < 10; ++i)
                names << (folder.isEmpty() ? QByteArray("f") : folder) + QByteArray::number(i) + ".txt";
            return names;
        };
        const auto below = [](const QByteArray& folder) { return folder.isEmpty() ? folder : folder + '/'; };
        for (const QByteArray& folder : folders) {
            const QList<QByteArray> names = namesIn(folder);
            QVERIFY(QDir().mkpath(QString::fromUtf8(source + '/' + folder)));
            for (const QByteArray& name : names) {
                const int fd = ::open((source + '/' + below(folder) + name).constData(), O_CREAT | O_WRONLY, 0644);
                QVERIFY(fd >= 0);
                ::close(fd);
            }
        }
        DelayMount::Options options;
        options.delayUs = 1000;
        DelayMount mount(KELMORA_DELAYFS, source.toStdString(), mountPoint.toStdString(), options);
        QVERIFY(mount.mounted());

        MainWindow w;
        for (const QByteArray& folder : folders)
            test::loadRows(w.list(), mountPoint + '/' + below(folder), namesIn(folder));
        for (int r = 0; r < w.list().count(); ++r)
            test::setCell(w.list(), r, ColNewName, "n" + QByteArray::number(r % 10));
        mount.command(hold.toStdString());

        // The ticks of a 10 ms timer and the longest gap between two.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        int ticks = 0;
        QString waitingLabel;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (ticks++ > 0) longest = std::max(longest, now - last);
            last = now;
            if (auto* dialog = w.findChild<QProgressDialog*>())
                if (dialog->labelText().contains(QString::fromUtf8("正在等待："))) waitingLabel = dialog->labelText();
        });
        timer.start();
        std::thread releaser([&] {
            for (int i = 0; i < 1000 && mount.counts()["held"] == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
            mount.command("release");
        });
        test::click(w, w.controls().add.start);
        timer.stop();
        releaser.join();

        // Ticking all along the 1.8 s the rename waited, the progress
        // dialog naming the file waited on.
        QVERIFY2(ticks >= 5, QByteArray::number(ticks));
        QVERIFY2(longest < 400, QByteArray::number(longest));
        QVERIFY2(waitingLabel == QString::fromUtf8("正在等待：") + QFile::decodeName(mountPoint + '/' + named),
                 qPrintable(waitingLabel));
        for (int r = 0; r < w.list().count(); ++r) {
            QCOMPARE(test::cell(w.list(), r, ColStatus), lit("成功"));
            const QByteArray renamed =
                source + '/' + below(folders[r / 10]) + "n" + QByteArray::number(r % 10) + ".txt";
            QVERIFY2(::access(renamed.constData(), F_OK) == 0, renamed.constData());
        }
    }

    // A load from the mount whose lookup of one file does not return until
    // released, as on a share that stopped answering: the window keeps
    // answering, its progress dialog names the file waited on, and once the
    // lookup returns the load ends as an unheld one ends. A cancel or a
    // close request made during the wait takes effect then. The loads of a
    // folder, of a drop and of the paths named on the command line.
    void loadWaitsOnALookup_data() {
        QTest::addColumn<QString>("load");
        QTest::addColumn<QString>("request");  // made once the wait is named
        QTest::newRow("folder") << "folder"
                                << "";
        QTest::newRow("folder, cancel") << "folder"
                                        << "cancel";
        QTest::newRow("folder, close box") << "folder"
                                           << "close";
        QTest::newRow("drop, cancel") << "drop"
                                      << "cancel";
        QTest::newRow("command line, close box") << "command line"
                                                 << "close";
    }
    void loadWaitsOnALookup() {
        QFETCH(QString, load);
        QFETCH(QString, request);
        constexpr int kFiles = 40;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray source = QFile::encodeName(dir.path()) + "/source";
        const QByteArray mountPoint = QFile::encodeName(dir.path()) + "/mount";
        QVERIFY(QDir().mkpath(QString::fromUtf8(source)) && QDir().mkpath(QString::fromUtf8(mountPoint)));
        for (int i = 0; i < kFiles; ++i) {
            const int fd =
                ::open((source + "/f" + QByteArray::number(i) + ".txt").constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        DelayMount::Options options;
        options.delayUs = 1000;
        options.cacheSeconds = 0;  // every look at a file is a lookup
        DelayMount mount(KELMORA_DELAYFS, source.toStdString(), mountPoint.toStdString(), options);
        QVERIFY(mount.mounted());
        MainWindow unheld;
        loadFolderCommand(unheld.list(), unheld, mountPoint);
        QCOMPARE(unheld.list().count(), kFiles);

        MainWindow w;
        QSignalSpy closed(&w, &MainWindow::closed);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        mount.command("hold-lookup f20.txt");
        const QString named = QString::fromUtf8("正在等待：") + QString::fromUtf8(mountPoint) + "/f20.txt";

        // A 10 ms timer (it ticks when the window handles its events): its
        // ticks, the longest gap between two; once the progress dialog
        // names the file it makes the request, and 300 ms later lets the
        // lookup go.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, namedAt = -1;
        int ticks = 0;
        bool busyAtRelease = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (ticks++ > 0) longest = std::max(longest, now - last);
            last = now;
            auto* dialog = w.findChild<QProgressDialog*>();
            if (namedAt < 0 && dialog && dialog->isVisible() && dialog->labelText() == named) {
                namedAt = now;
                if (request == "cancel") dialog->findChild<QAbstractButton*>()->click();
                if (request == "close") QVERIFY(!w.close());
            } else if (namedAt >= 0 && now - namedAt >= 300) {
                busyAtRelease = w.list().isBusy();
                timer.stop();
                mount.command("release");
            }
        });
        timer.start();
        // Should the window stand still, the lookup goes after 10 s all the same.
        std::atomic<bool> ended{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 1000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mount.command("release");
        });
        LoadOutcome outcome;
        if (load == "folder") {
            outcome = loadFolderCommand(w.list(), w, mountPoint);
        } else if (load == "drop") {
            QList<QByteArray> paths;  // in the order listed
            for (int r = 0; r < kFiles; ++r) paths << mountPoint + '/' + unheld.list().row(r).diskName.c_str();
            outcome = LoadDropped(w.list(), w, paths);
        } else {
            loadNamedPaths(w.list(), w, {mountPoint});
            // Its outcome shows only in the log.
            const QRegularExpressionMatch stopped =
                QRegularExpression(QString::fromUtf8("载入中途停止：.*未载入 (\\d+) 个"))
                    .match(w.logPanel()->toPlainText());
            outcome.cancelled = stopped.hasMatch();
            outcome.notLoaded = stopped.captured(1).toLongLong();
        }
        timer.stop();
        ended = true;
        watchdog.join();

        QVERIFY2(namedAt >= 0, "the file waited on was not named");
        QVERIFY(busyAtRelease);
        QVERIFY2(ticks >= 10, QByteArray::number(ticks));
        QVERIFY2(longest < 400, QByteArray::number(longest));
        const auto cellsOf = [](const FileListModel& list) {
            QList<Text> rows;
            for (int r = 0; r < list.count(); ++r) {
                const FileRow& row = list.row(r);
                rows << row.cell(ColCurrentName).toByteArray() + '|' + row.cell(ColExtension).toByteArray() + '|' +
                            row.cell(ColLoadedName).toByteArray() + '|' + row.cell(ColFolder).toByteArray() + '|' +
                            (test::checked(list, r) ? "checked" : "");
            }
            return rows;
        };
        if (request.isEmpty()) {
            QVERIFY(!outcome.cancelled);
            QCOMPARE(cellsOf(w.list()), cellsOf(unheld.list()));
            QCOMPARE(w.logPanel()->toPlainText(), unheld.logPanel()->toPlainText());
        } else {
            // Stopped at the file waited on: the rows before it stay.
            QVERIFY(outcome.cancelled);
            QVERIFY2(w.list().count() < kFiles, QByteArray::number(w.list().count()));
            QCOMPARE(w.list().count() + outcome.notLoaded, qint64(kFiles));
            QCOMPARE(cellsOf(w.list()), cellsOf(unheld.list()).mid(0, w.list().count()));
            QVERIFY(!cellsOf(w.list()).join().contains("f20.txt"));
        }
        if (request == "close") {
            QTRY_COMPARE(closed.count(), 1);
            QVERIFY(!w.isVisible());
        } else {
            QCOMPARE(closed.count(), 0);
        }
    }

    // At start, a batch killed halfway on the mount is looked at again while
    // the lookup of its folder does not return until released: the window
    // keeps answering meanwhile, then asks about the batch, and the undo
    // that Yes starts takes every renamed file back.
    void recoveryWaitsOnALookup() {
        constexpr int kFiles = 20;
        QTemporaryDir dir, state;
        QVERIFY(dir.isValid() && state.isValid());
        const QByteArray before = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        const QByteArray source = QFile::encodeName(dir.path()) + "/source";
        const QByteArray mountPoint = QFile::encodeName(dir.path()) + "/mount";
        QVERIFY(QDir().mkpath(QString::fromUtf8(source + "/d")) && QDir().mkpath(QString::fromUtf8(mountPoint)));
        QList<QByteArray> names;
        for (int i = 0; i < kFiles; ++i) {
            names << "f" + QByteArray::number(i) + ".txt";
            const int fd = ::open((source + "/d/" + names.back()).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        DelayMount::Options options;
        options.delayUs = 1000;
        options.cacheSeconds = 0;  // every path through the folder looks it up
        DelayMount mount(KELMORA_DELAYFS, source.toStdString(), mountPoint.toStdString(), options);
        QVERIFY(mount.mounted());

        // The batch, in a child killed before its 11th rename; the journal is
        // first opened there, so no connection to it crosses the fork.
        const pid_t child = fork();
        if (child == 0) {
            struct KilledAt : RenameSystem {
                int left = kFiles / 2 + 1;
                int renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName,
                              unsigned int flags) override {
                    if (--left == 0) raise(SIGKILL);
                    return RenameSystem::renameat2(oldDirFd, oldName, newDirFd, newName, flags);
                }
            } killed;
            FileListModel list;
            test::loadRows(list, mountPoint + "/d/", names);
            for (int r = 0; r < list.count(); ++r) test::setCell(list, r, ColNewName, "g" + QByteArray::number(r));
            test::RecordingUi ui;
            ApplyNewNames(list, ui, killed);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the batch ended before it was killed");
        mount.command("hold-lookup d");

        // A 10 ms timer: its ticks, the longest gap between two; it answers
        // the question about the batch with Yes.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        int ticks = 0;
        bool asked = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (ticks++ > 0) longest = std::max(longest, now - last);
            last = now;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            }
        });
        timer.start();
        // The folder's lookup goes 1.5 s after it began to wait.
        std::atomic<bool> held{false};
        std::thread releaser([&] {
            for (int i = 0; i < 1000 && mount.counts()["held"] == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            held = mount.counts()["held"] > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            mount.command("release");
        });
        {
            MainWindow w;
            w.show();
            QTRY_VERIFY_WITH_TIMEOUT(w.logPanel()->toPlainText().contains(QString::fromUtf8("撤销结束")), 20000);
        }
        timer.stop();
        releaser.join();
        qputenv("XDG_STATE_HOME", before);

        QVERIFY(held);
        QVERIFY(asked);
        QVERIFY2(ticks >= 10, QByteArray::number(ticks));
        QVERIFY2(longest < 400, QByteArray::number(longest));
        for (const QByteArray& name : names)
            QVERIFY2(::access((source + "/d/" + name).constData(), F_OK) == 0, name.constData());
    }
};

int main(int argc, char** argv) {
    if (!DelayMount::possible()) {
        std::fprintf(stderr, "no /dev/fuse: skipped\n");
        return 77;
    }
    QApplication app(argc, argv);
    TestShareWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_share_window.moc"
