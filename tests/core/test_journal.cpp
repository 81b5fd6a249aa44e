// The history of renames on real files in temporary folders: every batch
// recorded before its first rename, undone later from its record alone; an
// undo that finds files renamed, removed or their old names taken; damaged
// records and records of a newer version never acted on; a state folder
// that cannot be written; and kills at each fallback step of the rename,
// followed by the start-up recovery. XDG_STATE_HOME is a folder of each
// test's own.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "CancelAtRename.h"
#include "RecordingUi.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/Journal.h"
#include "apply/JournalPlan.h"
#include "apply/Recovery.h"
#include "apply/RenamePlan.h"
#include "apply/RestoreLoadedNames.h"
#include "apply/UndoBatch.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// A state folder of the test's own, for the program's journal.
class StateHome {
public:
    StateHome() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir_.path()));
    }
    QByteArray path() const { return QFile::encodeName(dir_.path()); }
    QByteArray database() const { return path() + "/kelmora/journal.sqlite"; }

private:
    QTemporaryDir dir_;
};

// Runs SQL on the journal's file behind the program's back.
void tamper(const QByteArray& database, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(database.constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    QVERIFY2(rc == SQLITE_OK, error);
    sqlite3_close(db);
}

Snapshot files(const QList<QByteArray>& names) {
    Snapshot s;
    for (const QByteArray& n : names) s[n] = "content of " + n;
    return s;
}

qint64 newestBatch() {
    const std::vector<BatchSummary> h = Journal::program().history(1);
    return h.empty() ? 0 : h.front().id;
}

QString logOf(const RecordingUi& ui) { return toUnicode(ui.logText()); }

// Kills the process at a chosen fallback step of the n-th file's rename.
// The no-replace flag is refused, so every rename takes a fallback.
class KillingSystem : public FakeSystem {
public:
    enum class At { AfterLink, BeforeUnlink, AfterReservation, BeforeReservationRecorded };
    KillingSystem(At at, int file) : at_(at), file_(file) {
        renameat2Error = EINVAL;
        if (at == At::AfterReservation || at == At::BeforeReservationRecorded) linkError = EPERM;
    }
    int linkat(int a, const char* b, int c, const char* d, int f) override {
        const int rc = FakeSystem::linkat(a, b, c, d, f);
        if (at_ == At::AfterLink && rc == 0 && ++links_ == file_) raise(SIGKILL);
        return rc;
    }
    int unlinkat(int a, const char* b, int f) override {
        if (at_ == At::BeforeUnlink && ++unlinks_ == file_) raise(SIGKILL);
        return FakeSystem::unlinkat(a, b, f);
    }
    int openat(int a, const char* b, int f, mode_t m) override {
        const int fd = FakeSystem::openat(a, b, f, m);
        if (at_ == At::BeforeReservationRecorded && (f & O_CREAT) && fd >= 0 && ++creates_ == file_) raise(SIGKILL);
        return fd;
    }
    int renameat(int a, const char* b, int c, const char* d) override {
        if (at_ == At::AfterReservation && ++renames_ == file_) raise(SIGKILL);
        return FakeSystem::renameat(a, b, c, d);
    }

private:
    At at_;
    int file_;
    int links_ = 0, unlinks_ = 0, renames_ = 0, creates_ = 0;
};

// Real renames; the process is killed right before the n-th.
class KillBeforeRename : public FakeSystem {
public:
    explicit KillBeforeRename(int rename) : rename_(rename) {}
    int renameat2(int a, const char* b, int c, const char* d, unsigned int f) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        if (renameat2Calls + 1 == rename_) raise(SIGKILL);
        return FakeSystem::renameat2(a, b, c, d, f);
    }

private:
    int rename_;
};

}  // namespace

class TestJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each command's batch, then its undo from the record alone (a new list,
    // as after closing the window), then the undo of the undo.
    void eachBatchIsUndoneFromItsRecord_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("apply") << int(JournalCommand::Apply);
        QTest::newRow("extension change") << int(JournalCommand::Extension);
        QTest::newRow("restore") << int(JournalCommand::Restore);
    }
    void eachBatchIsUndoneFromItsRecord() {
        QFETCH(int, command);
        StateHome state;
        Folder f;
        // b goes to c first, then a takes b's old name: the undo must go
        // back in the opposite order.
        const QList<QByteArray> names{"b.txt", "a.txt", "中文.doc"};
        for (const QByteArray& n : names) f.add(n);
        RecordingUi ui;
        QByteArrayList afterBatch;
        {
            FileListModel list;
            loadRows(list, f, names);
            // (The restore would fail the first file of such a chain: it
            // runs in list order.)
            const bool restore = command == int(JournalCommand::Restore);
            preview(list, {restore ? "x" : "c", restore ? "y" : "b", "新"});
            if (restore) {
                ApplyNewNames(list, ui);
                RestoreLoadedNames(list, ui);
            } else if (command == int(JournalCommand::Apply)) {
                ApplyNewNames(list, ui);
            } else {
                ChangeExtension(list, ui, lit(".bak"));
            }
        }
        const Snapshot before = f.snapshot();
        if (command == int(JournalCommand::Apply))
            QCOMPARE(before.keys(), (QByteArrayList{"b.txt", "c.txt", "新.doc"}));
        const std::vector<BatchSummary> history = Journal::program().history();
        QVERIFY(!history.empty());
        QCOMPARE(int(history.front().command), command);
        QCOMPARE(history.front().renamed, 3);
        QCOMPARE(history.front().folder, f.pathOf(""));
        QVERIFY(history.front().closed && !history.front().undone);

        FileListModel fresh;
        RecordingUi undoUi;
        UndoBatch(Journal::program(), history.front().id, fresh, undoUi, true);
        QCOMPARE(undoUi.messages.size(), 1);
        QCOMPARE(toUnicode(undoUi.messages[0].first),
                 QString::fromUtf8("将有 3 个文件改回这次改名之前的名字。\n要撤销吗？"));
        // The restore's undo gives back the names the apply gave.
        const Snapshot expected = command == int(JournalCommand::Restore) ? Snapshot{{"x.txt", "content of b.txt"},
                                                                                     {"y.txt", "content of a.txt"},
                                                                                     {"新.doc", "content of 中文.doc"}}
                                                                          : files(names);
        QCOMPARE(f.snapshot(), expected);
        QVERIFY2(logOf(undoUi).contains(QString::fromUtf8("撤销结束： 改回 3 条，跳过 0 条，失败 0 条")),
                 qPrintable(logOf(undoUi)));
        QCOMPARE(logOf(undoUi).count(QString::fromUtf8("撤销  改回成功 ")), 3);

        const std::vector<BatchSummary> after = Journal::program().history();
        QCOMPARE(after.front().command, JournalCommand::Undo);
        QCOMPARE(after.front().undoes, history.front().id);
        QVERIFY(after[1].undone);

        // The undo is a batch of its own: undoing it gives the batch's names back.
        RecordingUi again;
        UndoBatch(Journal::program(), after.front().id, fresh, again, false);
        QCOMPARE(f.snapshot(), before);
        QVERIFY(Journal::program().history()[1].undone);
        QVERIFY(!Journal::program().history()[2].undone);
    }

    // An undo cancelled while a file goes back stops after that file: the
    // rest keep the batch's names, the log says so, and the undo's own
    // record holds what it took back.
    void anUndoCancelledHalfway() {
        StateHome state;
        Folder f;
        const QList<QByteArray> names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
        FileListModel list;
        loadPreviewed(f, list, names, {"A", "B", "C", "D", "E", "F"});
        RecordingUi ui;
        ApplyNewNames(list, ui);
        const qint64 batch = Journal::program().history().front().id;

        CancellingUi undoUi;
        CancelAtRename whileThird(2);
        undoUi.cancel = &whileThird;
        FileListModel fresh;
        UndoBatch(Journal::program(), batch, fresh, undoUi, false, whileThird);
        int back = 0;
        for (const QByteArray& name : f.snapshot().keys()) back += names.contains(name) ? 1 : 0;
        QCOMPARE(back, 3);
        QCOMPARE(f.snapshot().size(), 6);
        QVERIFY2(toUnicode(undoUi.logText()).endsWith(QString::fromUtf8("撤销中途停止： 已改回 3 条，未处理 3 条\r\n")),
                 qPrintable(toUnicode(undoUi.logText())));
        const std::vector<BatchSummary> h = Journal::program().history();
        QCOMPARE(int(h.size()), 2);
        QCOMPARE(h[0].undoes, batch);
        QCOMPARE(h[0].renamed, 3);
        QVERIFY(h[0].closed);
    }

    // A batch cancelled halfway closes its record with what it renamed; the
    // undo takes back just those files.
    void aCancelledBatchIsClosedAndUndone() {
        StateHome state;
        Folder f;
        const QList<QByteArray> names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
        FileListModel list;
        loadPreviewed(f, list, names, {"A", "B", "C", "D", "E", "F"});
        CancellingUi ui;
        CancelAtRename whileThird(2);
        ui.cancel = &whileThird;
        ApplyNewNames(list, ui, whileThird);
        QCOMPARE(f.snapshot().keys(), (QByteArrayList{"A.txt", "B.txt", "C.txt", "d.txt", "e.txt", "f.txt"}));
        const std::vector<BatchSummary> h = Journal::program().history();
        QCOMPARE(int(h.size()), 1);
        QVERIFY(h[0].closed && !h[0].interrupted);
        QCOMPARE(h[0].renamed, 3);
        QVERIFY(recoverInterrupted(Journal::program()).empty());
        RecordingUi undoUi;
        FileListModel fresh;
        UndoBatch(Journal::program(), h[0].id, fresh, undoUi, true);
        QCOMPARE(toUnicode(undoUi.messages.value(0).first),
                 QString::fromUtf8("将有 3 个文件改回这次改名之前的名字。\n要撤销吗？"));
        QCOMPARE(f.snapshot(), files(names));
    }

    // Files renamed, removed or whose old name was taken since the batch are
    // skipped with their reason; the rest go back. A newer batch that renamed
    // a file again is one of those reasons.
    void undoSkipsWhatChangedSince() {
        StateHome state;
        Folder f;
        const QList<QByteArray> names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
        for (const QByteArray& n : names) f.add(n);
        FileListModel list;
        RecordingUi ui;
        loadRows(list, f, names);
        preview(list, {"A", "B", "C", "D", "E"});
        ApplyNewNames(list, ui);
        const qint64 first = newestBatch();
        // A newer batch renames A.txt again; other code renames B.txt,
        // creates a new d.txt and removes C.txt (in this order: a new file
        // may be given the inode number of a removed one).
        for (int r = 1; r < list.count(); ++r) list.setChecked(r, false);
        preview(list, {"AA"});
        ApplyNewNames(list, ui);
        QCOMPARE(::rename(f.pathOf("B.txt").constData(), f.pathOf("other.txt").constData()), 0);
        f.write("d.txt", "a new file");
        QCOMPARE(::unlink(f.pathOf("C.txt").constData()), 0);

        FileListModel fresh;
        RecordingUi undoUi;
        UndoBatch(Journal::program(), first, fresh, undoUi, true);
        QCOMPARE(toUnicode(undoUi.messages.value(0).first),
                 QString::fromUtf8("将有 1 个文件改回这次改名之前的名字。\n4 个文件无法改回：2 个此后已被再次改名，"
                                   "1 个已被删除，1 个原名已被占用。\n要撤销吗？"));
        QCOMPARE(f.snapshot(), (Snapshot{{"AA.txt", "content of a.txt"},
                                         {"other.txt", "content of b.txt"},
                                         {"D.txt", "content of d.txt"},
                                         {"d.txt", "a new file"},
                                         {"e.txt", "content of e.txt"}}));
        const QString log = logOf(undoUi);
        for (const char* line :
             {"撤销  跳过 %1A.txt：此后已被再次改名", "撤销  跳过 %1B.txt：此后已被再次改名",
              "撤销  跳过 %1C.txt：已被删除", "撤销  跳过 %1D.txt：原名已被占用", "撤销  改回成功 %1E.txt → e.txt"})
            QVERIFY2(log.contains(QString::fromUtf8(line).arg(QFile::decodeName(f.pathOf("")))), qPrintable(log));
        QVERIFY2(log.endsWith(QString::fromUtf8("撤销结束： 改回 1 条，跳过 4 条，失败 0 条\r\n")), qPrintable(log));

        // No: nothing happens.
        FileListModel none;
        RecordingUi no;
        no.answerYes = false;
        const Snapshot now = f.snapshot();
        UndoBatch(Journal::program(), newestBatch() - 1, none, no, true);
        QCOMPARE(f.snapshot(), now);
    }

    // A record whose bytes changed, or that a newer program wrote, is
    // passed over with a line and never acted on; a file that is not a
    // database is kept aside and a new journal takes its place.
    void damagedOrNewerRecordsAreNeverActedOn_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("line");
        QTest::newRow("a name changed") << QByteArray("UPDATE plan SET data=replace(data, 'B', 'Z')")
                                        << QString::fromUtf8("号改名记录已损坏，已跳过，不作处理");
        QTest::newRow("a part missing") << QByteArray("DELETE FROM plan") << QString::fromUtf8("号改名记录已损坏");
        QTest::newRow("a folder changed")
            << QByteArray("UPDATE folder SET ino=ino+1") << QString::fromUtf8("号改名记录已损坏");
        QTest::newRow("newer version") << QByteArray("UPDATE batch SET version=99")
                                       << QString::fromUtf8("号改名记录来自较新版本的程序，已跳过，不作处理");
    }
    void damagedOrNewerRecordsAreNeverActedOn() {
        QFETCH(QByteArray, sql);
        QFETCH(QString, line);
        StateHome state;
        Folder f;
        FileListModel list;
        RecordingUi ui;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"A", "B"});
        ApplyNewNames(list, ui);
        const qint64 id = newestBatch();
        tamper(state.database(), sql.constData());
        const Snapshot renamed = f.snapshot();

        RecordingUi undoUi;
        UndoBatch(Journal::program(), id, list, undoUi, true);
        QVERIFY(undoUi.messages.isEmpty());
        QCOMPARE(f.snapshot(), renamed);
        QVERIFY2(logOf(undoUi).contains(line), qPrintable(logOf(undoUi)));
        // Nor at start-up, as an unclosed record.
        tamper(state.database(), "UPDATE batch SET closed=0");
        QVERIFY(recoverInterrupted(Journal::program()).empty());
        QCOMPARE(f.snapshot(), renamed);
    }

    void aFileThatIsNoDatabaseIsKeptAside() {
        StateHome state;
        QVERIFY(QDir().mkpath(QFile::decodeName(state.path() + "/kelmora")));
        {
            QFile garbage(QFile::decodeName(state.database()));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(8192, 'x'));
        }
        Folder f;
        FileListModel list;
        RecordingUi ui;
        loadPreviewed(f, list, {"a.txt"}, {"A"});
        ApplyNewNames(list, ui);
        QVERIFY2(logOf(ui).isEmpty() || !logOf(ui).contains(QString::fromUtf8("无法撤销")), qPrintable(logOf(ui)));
        const std::vector<QString> notes = Journal::program().takeNotes();
        QCOMPARE(int(notes.size()), 1);
        QVERIFY2(notes[0].startsWith(QString::fromUtf8("改名记录文件已损坏，已跳过，不作处理（留作 ")),
                 qPrintable(notes[0]));
        QCOMPARE(Journal::program().history().size(), size_t(1));
    }

    // The batch runs all the same; one line says it cannot be undone after
    // closing, and why.
    void aStateFolderThatCannotBeWritten_data() {
        QTest::addColumn<QByteArray>("blocker");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file where the folder would be") << QByteArray("file") << QString::fromUtf8("路径被文件占用");
        if (::geteuid() != 0)
            QTest::newRow("a read-only folder") << QByteArray("read-only") << QString::fromUtf8("没有写入权限");
    }
    void aStateFolderThatCannotBeWritten() {
        QFETCH(QByteArray, blocker);
        QFETCH(QString, why);
        StateHome state;
        if (blocker == "file") {
            QFile file(QFile::decodeName(state.path() + "/kelmora"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QCOMPARE(::chmod(state.path().constData(), 0500), 0);
        }
        Folder f;
        FileListModel list;
        RecordingUi ui;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"A", "B"});
        ApplyNewNames(list, ui);
        RestoreLoadedNames(list, ui);
        ::chmod(state.path().constData(), 0700);
        QCOMPARE(f.snapshot(), files({"a.txt", "b.txt"}));
        const QString log = logOf(ui);
        const QString line =
            QString::fromUtf8("注意：本次改名关闭程序后无法撤销：无法写入改名记录 %1/kelmora（%2）\r\n")
                .arg(QFile::decodeName(state.path()), why);
        QCOMPARE(log.count(line), 2);  // once for each batch
        QVERIFY2(log.startsWith(line), qPrintable(log));
    }

    // A kill at each fallback step of one file's rename, then the start-up
    // recovery: one name per file, no placeholder left, the batch's renames
    // known; answering yes gives every file its name from before the batch.
    // A batch of several thousand files over two folders, each large enough
    // to fill parts of the record: undone from its record when it ends, and
    // recovered when killed with its plan still being written (early) or
    // long after (late).
    void aLargeBatchOverTwoFolders_data() {
        QTest::addColumn<int>("killAt");
        QTest::newRow("complete") << 0;
        QTest::newRow("killed early") << 30;
        QTest::newRow("killed late") << 7000;
    }
    void aLargeBatchOverTwoFolders() {
        QFETCH(int, killAt);
        StateHome state;
        Folder first, second;
        QList<QByteArray> firstNames, secondNames;
        for (int i = 0; i < 6000; ++i) firstNames << "a" + QByteArray::number(i) + ".txt";
        for (int i = 0; i < 5000; ++i) secondNames << "b" + QByteArray::number(i) + ".txt";
        FileListModel list;
        QStringList newNames;
        for (const QByteArray& n : firstNames + secondNames) newNames << QString::fromLatin1(n).toUpper().chopped(4);
        for (const QByteArray& n : firstNames) first.add(n);
        for (const QByteArray& n : secondNames) second.add(n);
        loadRows(list, first, firstNames);
        loadRows(list, second, secondNames);
        preview(list, newNames);
        const Snapshot before1 = first.snapshot(), before2 = second.snapshot();
        if (killAt == 0) {
            RecordingUi ui;
            ApplyNewNames(list, ui);
            QCOMPARE(first.snapshot().firstKey(), QByteArray("A0.txt"));
        } else {
            const pid_t child = fork();
            if (child == 0) {
                RecordingUi ui;
                KillBeforeRename killing(killAt);
                ApplyNewNames(list, ui, killing);
                _exit(0);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const std::vector<Interrupted> found = recoverInterrupted(Journal::program());
            QCOMPARE(int(found.size()), 1);
            QCOMPARE(found[0].renamed, qint64(killAt - 1));
        }
        const std::vector<BatchSummary> h = Journal::program().history();
        QCOMPARE(int(h.size()), 1);
        QCOMPARE(h[0].folderCount, 2);
        const std::optional<BatchRecordData> record = Journal::program().read(h[0].id);
        const std::vector<QString> notes = Journal::program().takeNotes();
        QVERIFY2(record && notes.empty(), qPrintable(notes.empty() ? QString() : notes.front()));
        FileListModel fresh;
        RecordingUi undoUi;
        UndoBatch(Journal::program(), h[0].id, fresh, undoUi, false);
        QCOMPARE(first.snapshot(), before1);
        QCOMPARE(second.snapshot(), before2);
    }

    // On a slow file system the renames of several folders go at once, so
    // a later folder's steps may be renamed while an earlier folder's still
    // wait, also steps beyond the first part of the record. Killed then, the
    // start-up recovery finds each renamed file on the disk, and the undo
    // takes all of them back.
    void killedWithFoldersOutOfOrder_data() {
        QTest::addColumn<int>("firstFolder");  // files; the second folder has 100
        QTest::addColumn<QList<int>>("made");  // the steps renamed, in the order made
        QTest::newRow("in plan order") << 10 << QList<int>{0, 1, 2, 3};
        QTest::newRow("a later folder first") << 10 << QList<int>{10, 11, 12, 0, 13, 1};
        QTest::newRow("a later folder first, beyond the first part")
            << 5000 << QList<int>{5000, 5001, 0, 5002, 1, 5090};
    }
    void killedWithFoldersOutOfOrder() {
        QFETCH(int, firstFolder);
        QFETCH(QList<int>, made);
        StateHome state;
        Folder first, second;
        QList<QByteArray> firstNames, secondNames;
        for (int i = 0; i < firstFolder; ++i) firstNames << "a" + QByteArray::number(i) + ".txt";
        for (int i = 0; i < 100; ++i) secondNames << "b" + QByteArray::number(i) + ".txt";
        for (const QByteArray& n : firstNames) first.add(n);
        for (const QByteArray& n : secondNames) second.add(n);
        FileListModel list;
        loadRows(list, first, firstNames);
        loadRows(list, second, secondNames);
        QStringList newNames;
        for (const QByteArray& n : firstNames + secondNames) newNames << QString::fromLatin1(n).toUpper().chopped(4);
        preview(list, newNames);
        const Snapshot before1 = first.snapshot(), before2 = second.snapshot();
        const pid_t child = fork();
        if (child == 0) {
            // As the lanes do: each step aimed at before its rename, the
            // outcomes handed to the record in plan order as far as made.
            const RenamePlan plan = planApply(list);
            QString why;
            const std::unique_ptr<BatchRecord> record =
                recordPlan(Journal::program(), JournalCommand::Apply, plan, list, why);
            if (!record) _exit(1);
            std::set<int> renamed;
            int handed = 0;
            for (int seq : made) {
                record->aim(seq);
                const PlanStep& step = plan.steps[size_t(seq)];
                const QByteArray folder = plan.folders[size_t(step.folder)].path->bytes().toByteArray();
                const QByteArray from = folder + step.from.bytes().toByteArray(),
                                 to = folder + step.to.bytes().toByteArray();
                if (::rename(from.constData(), to.constData()) != 0) _exit(2);
                renamed.insert(seq);
                while (renamed.count(handed)) record->outcome(handed++, true);
            }
            raise(SIGKILL);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, QByteArray::number(status));
        QCOMPARE(first.snapshot().size() + second.snapshot().size(), firstFolder + 100);
        const std::vector<Interrupted> found = recoverInterrupted(Journal::program());
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found[0].renamed, qint64(made.size()));
        FileListModel fresh;
        RecordingUi undoUi;
        UndoBatch(Journal::program(), found[0].batch.id, fresh, undoUi, false);
        QVERIFY2(logOf(undoUi).contains(QString::fromUtf8("撤销结束： 改回 %1 条").arg(made.size())),
                 qPrintable(logOf(undoUi)));
        QCOMPARE(first.snapshot(), before1);
        QCOMPARE(second.snapshot(), before2);
    }

    void killsAtFallbackSteps_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("file");
        for (int file : {1, 4}) {
            QTest::addRow("after the link, file %d", file) << int(KillingSystem::At::AfterLink) << file;
            QTest::addRow("before the unlink, file %d", file) << int(KillingSystem::At::BeforeUnlink) << file;
            QTest::addRow("after the reservation, file %d", file) << int(KillingSystem::At::AfterReservation) << file;
            QTest::addRow("before the reservation is written down, file %d", file)
                << int(KillingSystem::At::BeforeReservationRecorded) << file;
        }
    }
    void killsAtFallbackSteps() {
        QFETCH(int, at);
        QFETCH(int, file);
        StateHome state;
        Folder f;
        const QList<QByteArray> names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
        FileListModel list;
        loadPreviewed(f, list, names, {"A", "B", "C", "D", "E", "F"});
        const pid_t child = fork();
        if (child == 0) {
            RecordingUi ui;
            KillingSystem killing(KillingSystem::At(at), file);
            ApplyNewNames(list, ui, killing);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::vector<Interrupted> found = recoverInterrupted(Journal::program());
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found[0].renamed, qint64(file - 1));
        QCOMPARE(found[0].batch.folder, f.pathOf(""));
        // One name per file: the first files renamed, the one cut short and
        // the rest under their old names.
        Snapshot expected;
        for (int i = 0; i < names.size(); ++i)
            expected[i < file - 1 ? names[i].toUpper().replace(".TXT", ".txt") : names[i]] = "content of " + names[i];
        // Killed between making a placeholder and writing down its inode:
        // nothing proves the empty file ours, so it stays and is named.
        const std::vector<QString> notes = Journal::program().takeNotes();
        if (KillingSystem::At(at) == KillingSystem::At::BeforeReservationRecorded) {
            const QByteArray placeholder = names[file - 1].toUpper().replace(".TXT", ".txt");
            expected[placeholder] = "";
            QCOMPARE(int(notes.size()), 1);
            QVERIFY2(notes[0].endsWith(QFile::decodeName(f.pathOf(placeholder))), qPrintable(notes[0]));
        } else {
            QVERIFY(notes.empty());
        }
        QCOMPARE(f.snapshot(), expected);
        // Closed now; a batch that renamed nothing leaves no record.
        if (file > 1)
            QVERIFY(Journal::program().history().front().interrupted);
        else
            QVERIFY(Journal::program().history().empty());
        QVERIFY(recoverInterrupted(Journal::program()).empty());

        FileListModel fresh;
        RecordingUi ui;
        UndoBatch(Journal::program(), found[0].batch.id, fresh, ui, false);
        Snapshot before = files(names);
        if (KillingSystem::At(at) == KillingSystem::At::BeforeReservationRecorded)
            before[names[file - 1].toUpper().replace(".TXT", ".txt")] = "";
        QCOMPARE(f.snapshot(), before);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
