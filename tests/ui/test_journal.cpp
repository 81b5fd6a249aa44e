// The history of renames through the window: the program killed (SIGKILL)
// at random moments of a batch of real files, then started again and told
// yes; a batch undone from page 工具箱 after the window that ran it closed;
// the page's rows and its clearing. The batch that is killed runs in a child
// process: this test program started again with --batch-child, the real
// window with renames slowed to a millisecond each. XDG_STATE_HOME is a
// folder of each test's own.
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "AnswerBox.h"
#include "Click.h"
#include "ListCells.h"
#include "TempFolder.h"
#include "app/MainWindow.h"
#include "apply/Journal.h"
#include "filelist/Load.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

class SlowRenames : public RenameSystem {
public:
    int renameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned int flags) override {
        QThread::usleep(1000);
        return RenameSystem::renameat2(oldDirFd, oldPath, newDirFd, newPath, flags);
    }
};

// Loads the folder into the window and previews "new_" + each name.
void loadPreviewed(MainWindow& w, const QByteArray& folder) {
    loadFolderCommand(w.list(), w, folder);
    for (int r = 0; r < w.list().count(); ++r) {
        FileRow& row = w.list().row(r);
        row.setCell(ColNewName, "new_" + row.cell(ColCurrentName).toByteArray());
    }
}

// The child: loads the folder, says "go", presses 开 始 with slow renames.
int runBatchChild(const QByteArray& folder) {
    SlowRenames slow;
    WindowServices services;
    services.renames = &slow;
    MainWindow w(services);
    w.show();
    loadPreviewed(w, folder);
    std::puts("go");
    std::fflush(stdout);
    w.controls().add.start->click();
    std::puts("done");
    return 0;
}

QStringList rowTexts(QTableView* view, int row) {
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c) out << view->model()->index(row, c).data().toString();
    return out;
}

QString logOf(MainWindow& w) { return w.logPanel()->toPlainText(); }

// Starts the child on the folder and kills it (SIGKILL) `afterMs` after it
// said go; gives how many files have their new names then.
int killBatchAfter(const Folder& f, int afterMs) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--batch-child"), QFile::decodeName(f.path())});
    if (!child.waitForStarted() || !child.waitForReadyRead(20000) || child.readLine().trimmed() != "go") return -1;
    QThread::msleep(afterMs);
    child.kill();
    if (!child.waitForFinished(10000) || child.exitStatus() != QProcess::CrashExit) return -1;
    const Snapshot killed = f.snapshot();
    int renamed = 0;
    for (auto it = killed.cbegin(); it != killed.cend(); ++it) renamed += it.key().startsWith("new_") ? 1 : 0;
    return renamed;
}

}  // namespace

class TestJournalWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> state_;

private Q_SLOTS:
    void init() {
        state_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
    }

    // Killed at a random moment of the batch (the seed picks it), started
    // again, yes: every file has the name it had before the batch, and
    // nothing else changed.
    void killedMidBatchThenRecovered_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u}) QTest::addRow("seed %u", seed) << seed;
    }
    void killedMidBatchThenRecovered() {
        QFETCH(quint32, seed);
        Folder f;
        constexpr int kFiles = 1500;
        for (int i = 0; i < kFiles; ++i) f.add("f" + QByteArray::number(i) + ".txt");
        const Snapshot original = f.snapshot();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--batch-child"), QFile::decodeName(f.path())});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(20000), "the child never said go");
        QCOMPARE(child.readLine().trimmed(), QByteArray("go"));
        // Somewhere in the plan's recording or the renames (about 1.5 s).
        QThread::msleep(QRandomGenerator(seed).bounded(1, 1400));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const Snapshot killed = f.snapshot();
        QCOMPARE(killed.size(), kFiles);
        int renamed = 0;
        for (auto it = killed.cbegin(); it != killed.cend(); ++it) renamed += it.key().startsWith("new_") ? 1 : 0;

        BoxSeen seen;
        if (renamed > 0) answerNextBox(seen, QMessageBox::Yes);
        MainWindow w;
        w.show();
        if (renamed > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 5000);
            QVERIFY2(seen.text.contains(QStringLiteral("其中已有 %1 个文件改了名").arg(renamed)),
                     qPrintable(seen.text));
            QVERIFY2(seen.text.contains(QFile::decodeName(f.pathOf(""))), qPrintable(seen.text));
            QCOMPARE(seen.title, QString::fromUtf8("提示："));
            QTRY_VERIFY_WITH_TIMEOUT(logOf(w).contains(QString::fromUtf8("撤销结束： 改回 %1 条").arg(renamed)), 20000);
        } else {
            // Killed before its first rename: nothing to ask.
            QTest::qWait(300);
            QVERIFY(!seen.shown);
        }
        QCOMPARE(f.snapshot(), original);
        // The batch stays in the history, closed.
        const std::vector<BatchSummary> h = Journal::program().history();
        for (const BatchSummary& b : h) QVERIFY(b.closed);
    }

    // No keeps the batch in the history, marked as cut short; the page undoes
    // it later.
    void killedThenNoThenUndoneFromThePage() {
        Folder f;
        for (int i = 0; i < 1500; ++i) f.add("f" + QByteArray::number(i) + ".txt");
        const Snapshot original = f.snapshot();
        const int renamed = killBatchAfter(f, 700);
        QVERIFY2(renamed > 0 && renamed < 1500, qPrintable(QString::number(renamed)));
        const Snapshot killed = f.snapshot();

        BoxSeen seen;
        answerNextBox(seen, QMessageBox::No);
        MainWindow w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 5000);
        QVERIFY2(seen.text.startsWith(QString::fromUtf8("上次的改名没有正常结束")), qPrintable(seen.text));
        QCOMPARE(f.snapshot(), killed);
        w.controls().pages->setCurrentIndex(5);
        auto* view = w.controls().history.batches;
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(rowTexts(view, 0).mid(1),
                 QStringList({"改名", QFile::decodeName(f.path()).section('/', -1), QString::number(renamed), ""}));
        answerNextBox(seen, QMessageBox::Yes);
        click(w, w.controls().history.undo);
        QCOMPARE(seen.text, QString::fromUtf8("将有 %1 个文件改回这次改名之前的名字。\n要撤销吗？").arg(renamed));
        QCOMPARE(f.snapshot(), original);
    }

    // 开 始 in one window, closed; page 工具箱 of the next one undoes it.
    void undoFromThePageAfterClosing() {
        Folder f;
        for (const char* n : {"a.txt", "b.txt", "c.doc"}) f.add(n);
        const Snapshot original = f.snapshot();
        {
            MainWindow w;
            loadPreviewed(w, f.path());
            click(w, w.controls().add.start);
        }
        QCOMPARE(f.snapshot().firstKey(), QByteArray("new_a.txt"));

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* tabs = w.controls().pages;
        tabs->setCurrentIndex(5);
        auto* view = w.controls().history.batches;
        QCOMPARE(view->model()->rowCount(), 1);
        const QString folder = QFile::decodeName(f.path()).section('/', -1);
        QCOMPARE(rowTexts(view, 0).mid(1), QStringList({"改名", folder, "3", ""}));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), 0);
        QCOMPARE(w.controls().history.folder->toolTip(), QFile::decodeName(f.path() + '/'));

        BoxSeen seen;
        answerNextBox(seen, QMessageBox::Yes);
        click(w, w.controls().history.undo);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QString::fromUtf8("将有 3 个文件改回这次改名之前的名字。\n要撤销吗？"));
        QCOMPARE(f.snapshot(), original);
        QCOMPARE(logOf(w).count(QString::fromUtf8("撤销  改回成功 ")), 3);
        QVERIFY(logOf(w).endsWith(QString::fromUtf8("撤销结束： 改回 3 条，跳过 0 条，失败 0 条\n")));
        // Newest first: the undo, then the batch it undid.
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(rowTexts(view, 0).mid(1), QStringList({"撤销", folder, "3", ""}));
        QCOMPARE(rowTexts(view, 1).mid(1), QStringList({"改名", folder, "3", "✓"}));

        // 清空记录: No keeps the history, Yes empties it.
        answerNextBox(seen, QMessageBox::No);
        click(w, w.controls().history.clear);
        QCOMPARE(view->model()->rowCount(), 2);
        answerNextBox(seen, QMessageBox::Yes);
        click(w, w.controls().history.clear);
        QCOMPARE(seen.text, QString::fromUtf8("确定要清空全部改名记录吗？清空后，以前的改名将不能再撤销。"));
        QCOMPARE(view->model()->rowCount(), 0);
        // An empty history: neither button asks anything or changes a file.
        const Snapshot now = f.snapshot();
        click(w, w.controls().history.undo);
        click(w, w.controls().history.clear);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f.snapshot(), now);
    }

    // Page 工具箱 turned to while a batch runs (the window takes its input
    // meanwhile) shows the history once the batch has ended, that batch
    // first.
    void pageTurnedToDuringABatch() {
        Folder f;
        for (int i = 0; i < 200; ++i) f.add("f" + QByteArray::number(i));
        SlowRenames slow;
        WindowServices services;
        services.renames = &slow;
        MainWindow w(services);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        loadPreviewed(w, f.path());
        auto* tabs = w.controls().pages;
        auto* view = w.controls().history.batches;
        tabs->setCurrentIndex(2);  // 添加, with its 开 始
        bool turned = false;
        QTimer turn;
        turn.setInterval(20);
        QObject::connect(&turn, &QTimer::timeout, &w, [&] {
            if (turned || !w.list().isBusy()) return;
            tabs->setCurrentIndex(5);
            turned = true;
        });
        turn.start();
        click(w, w.controls().add.start);
        QVERIFY(turned);
        QTRY_COMPARE(view->model()->rowCount(), 1);
        const QString folder = QFile::decodeName(f.path()).section('/', -1);
        QCOMPARE(rowTexts(view, 0).mid(1), QStringList({"改名", folder, "200", ""}));
    }

    // An undo in the window that ran the batch: the rows follow their files.
    void rowsFollowTheUndo() {
        Folder f;
        for (const char* n : {"a.txt", "b.txt"}) f.add(n);
        MainWindow w;
        loadPreviewed(w, f.path());
        click(w, w.controls().add.start);
        w.controls().pages->setCurrentIndex(5);
        BoxSeen seen;
        answerNextBox(seen, QMessageBox::Yes);
        click(w, w.controls().history.undo);
        QStringList names{toUnicode(test::cell(w.list(), 0, ColCurrentName)),
                          toUnicode(test::cell(w.list(), 1, ColCurrentName))};
        names.sort();
        QCOMPARE(names, QStringList({"a", "b"}));
        // So the one-click restore finds the files where they are.
        click(w, w.controls().list.restoreNames);
        QCOMPARE(test::cell(w.list(), 0, ColStatus), lit("还原成功"));
        QCOMPARE(test::cell(w.list(), 1, ColStatus), lit("还原成功"));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--batch-child") == 0) {
        QApplication app(argc, argv);
        return runBatchChild(argv[2]);
    }
    QApplication app(argc, argv);
    TestJournalWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_journal.moc"
