// Loads and batches on a share stand-in (kelmora_delayfs: every request
// answered after a delay) give what they give on the local folder behind
// it, while their looks at the files overlap and the renames of several
// folders run at once; batches stopped midway leave rows, files and record
// agreeing. Needs /dev/fuse (exits 77 without).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "DelayMount.h"
#include "ListCells.h"
#include "LoadedRows.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyNewNames.h"
#include "apply/Journal.h"
#include "apply/Recovery.h"
#include "apply/RestoreLoadedNames.h"
#include "apply/UndoBatch.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "text/ByteOps.h"

using namespace kelmora;
using kelmora::testing::DelayMount;

namespace {

// A journal of the test row's own, for as long as it lives.
struct OwnJournal {
    QTemporaryDir dir;
    QByteArray before = qgetenv("XDG_STATE_HOME");
    OwnJournal() { qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path())); }
    ~OwnJournal() { qputenv("XDG_STATE_HOME", before); }
    OwnJournal(const OwnJournal&) = delete;
    OwnJournal& operator=(const OwnJournal&) = delete;
};

// The entries of a folder ("." and ".." too), sorted.
QList<QByteArray> entriesOf(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* d = opendir(folder.constData());
    while (const dirent* e = d ? readdir(d) : nullptr) names << QByteArray(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The cells a load fills from a file's name, row by row.
QList<Text> namesOf(const FileListModel& list) {
    QList<Text> cells;
    for (int r = 0; r < list.count(); ++r)
        cells << test::cell(list, r, ColCurrentName) + '|' + test::cell(list, r, ColExtension) + '|' +
                     test::cell(list, r, ColLoadedName);
    return cells;
}

}  // namespace

class TestShare : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<test::Folder> source_;
    QByteArray mountPoint_;
    std::unique_ptr<DelayMount> mount_;
    int files_ = 0;  // entries of the source a load gives rows for

    // A fresh mount of the source, the kernel knowing nothing of its files.
    void remount(long delayUs, bool refuseRenameFlags = false, bool holdRenames = false) {
        mount_.reset();
        DelayMount::Options options;
        options.delayUs = delayUs;
        options.refuseRenameFlags = refuseRenameFlags;
        options.holdRenames = holdRenames;
        mount_ = std::make_unique<DelayMount>(KELMORA_DELAYFS, source_->path().toStdString(), mountPoint_.toStdString(),
                                              options);
        QVERIFY(mount_->mounted());
    }

    // A batch's rows: a subfolder of the batch's folder ("" for the folder
    // itself, or a link to a subfolder: the folder spelt another way), the
    // file's name and the base name it is to take (the extension kept).
    struct BatchRow {
        QByteArray folder, name, to;
    };
    // How an apply and a restore of the rows went.
    struct Run {
        QList<Text> cells;
        Text log;                 // the panel's text: a slow batch appends it in more pieces
        QList<QByteArray> files;  // "subfolder/name", sorted
        bool made = true;
        long mostAtOnce = 0;  // requests waiting at once on the mount
        long links = 0;       // links made on the mount
    };
    // Makes the rows' files (but "gone.txt", removed once the rows are
    // loaded) in `diskFolder`, with `links` (name -> subfolder) beside them,
    // and applies then restores the rows, which name `rowFolder`: the mount
    // over `diskFolder` when `shared`.
    Run applyAndRestore(const QByteArray& diskFolder, const QByteArray& rowFolder, bool shared, bool refuseFlags,
                        const QList<BatchRow>& rows, const QMap<QByteArray, QByteArray>& links = {}) {
        Run run;
        QDir(QString::fromUtf8(diskFolder)).removeRecursively();
        QSet<QByteArray> subfolders{""};
        for (const BatchRow& r : rows)
            if (!links.contains(r.folder)) subfolders.insert(r.folder);
        for (const QByteArray& sub : subfolders) QDir().mkpath(QString::fromUtf8(diskFolder + '/' + sub));
        for (auto l = links.begin(); l != links.end(); ++l)
            run.made &= ::symlink(l.value().constData(), (diskFolder + '/' + l.key()).constData()) == 0;
        const auto pathOf = [](const QByteArray& base, const BatchRow& r) {
            return base + '/' + (r.folder.isEmpty() ? QByteArray() : r.folder + '/');
        };
        for (const BatchRow& r : rows) {
            const int fd = ::open((pathOf(diskFolder, r) + r.name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            run.made &= fd >= 0 && ::write(fd, r.name.constData(), size_t(r.name.size())) == r.name.size();
            if (fd >= 0) ::close(fd);
        }
        if (shared) {
            remount(1000, refuseFlags);
            run.made &= mount_->mounted();
            mount_->command("reset");
        }
        FileListModel list;
        for (const BatchRow& r : rows) test::loadRows(list, pathOf(rowFolder, r), {r.name});
        for (int r = 0; r < list.count(); ++r) test::setCell(list, r, ColNewName, rows[r].to);
        for (const BatchRow& r : rows)
            if (r.name == "gone.txt") run.made &= ::unlink((pathOf(diskFolder, r) + r.name).constData()) == 0;
        test::RecordingUi ui;
        const auto keepCells = [&] {
            for (int r = 0; r < list.count(); ++r)
                for (int c : {ColCurrentName, ColNewName, ColExtension, ColStatus}) run.cells << test::cell(list, r, c);
        };
        ApplyNewNames(list, ui);
        keepCells();
        RestoreLoadedNames(list, ui);
        keepCells();
        if (shared) {
            auto counts = mount_->counts();
            run.mostAtOnce = counts["in_flight_most"];
            run.links = counts["link"];
        }
        run.log = ui.logText().replace(fromFileName(rowFolder).value(), "<folder>");
        for (const QByteArray& sub : subfolders)
            for (const QByteArray& name : entriesOf(diskFolder + '/' + sub)) run.files << sub + '/' + name;
        std::sort(run.files.begin(), run.files.end());
        return run;
    }

    // Every case a folder's rows can hold, in list order: a chain, each
    // wanting the next one's name; a swap; a name wanted twice; a file
    // removed after the load; a row onto its own name; a name freed only
    // afterwards; a name an earlier row took.
    static QList<BatchRow> everyCase(const QByteArray& folder) {
        QList<BatchRow> rows;
        for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"a", "b"},
                                                                                       {"b", "c"},
                                                                                       {"c", "d"},
                                                                                       {"x", "y"},
                                                                                       {"y", "x"},
                                                                                       {"one", "twice"},
                                                                                       {"two", "twice"},
                                                                                       {"gone", "back"},
                                                                                       {"same", "same"},
                                                                                       {"later", "plain130"},
                                                                                       {"plain130", "moved"}})
            rows.append({folder, QByteArray(from) + ".txt", to});
        return rows;
    }
    static QList<BatchRow> plainRows(const QByteArray& folder, int from, int to) {
        QList<BatchRow> rows;
        for (int i = from; i < to; ++i)
            rows.append({folder, "plain" + QByteArray::number(i) + ".txt", "renamed" + QByteArray::number(i)});
        return rows;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        source_ = std::make_unique<test::Folder>();
        mountPoint_ = QFile::encodeName(dir_.path()) + "/mount";
        QCOMPARE(mkdir(mountPoint_.constData(), 0755), 0);
        // Files of every kind a load takes, between folders and links to
        // folders it passes over.
        for (int i = 0; i < 300; ++i) {
            source_->file("file " + QByteArray::number(i) + (i % 3 ? ".txt" : ".tar.gz"));
            ++files_;
            if (i % 50 == 0) {
                source_->folder("folder " + QByteArray::number(i));
                source_->link("link to folder " + QByteArray::number(i), "folder " + QByteArray::number(i));
                source_->link("link to file " + QByteArray::number(i), "file 1.txt");
                source_->link("broken link " + QByteArray::number(i), "nothing here");
                files_ += 2;
            }
        }
        source_->fifo("a fifo");
        source_->file("中文 名字.文本");
        files_ += 2;
    }
    void cleanupTestCase() { mount_.reset(); }

    // The same rows in the same order as a load of the folder itself, the
    // looks at the entries overlapping: one request per entry and many
    // waiting at once.
    void loadAgreesAndOverlaps() {
        FileListModel local, shared;
        test::RecordingUi ui;
        loadFolderCommand(local, ui, source_->path());
        QCOMPARE(local.count(), files_);
        remount(2000);
        mount_->command("reset");
        test::RecordingUi sharedUi;
        loadFolderCommand(shared, sharedUi, mountPoint_);
        const auto counts = mount_->counts();
        QCOMPARE(namesOf(shared), namesOf(local));
        QCOMPARE(sharedUi.log, ui.log);
        for (int r = 0; r < shared.count(); ++r) {
            QCOMPARE(test::cell(shared, r, ColFolder), Text(mountPoint_ + '/'));
            // Created just now (the mount gives modification times).
            const qint64 age = ToInteger64(test::cell(shared, r, ColAge));
            QVERIFY2(age >= 0 && age < 600, qPrintable(test::cell(shared, r, ColLoadedName)));
        }
        QVERIFY2(counts.at("in_flight_most") >= 16, std::to_string(counts.at("in_flight_most")).c_str());
        // A lookup per entry, one more per link (its target), a few listings.
        const long entries = files_ + 6;
        QVERIFY2(counts.at("lookup") <= entries + 18, std::to_string(counts.at("lookup")).c_str());
        QVERIFY2(mount_->requests() <= entries + 40, std::to_string(mount_->requests()).c_str());
    }

    // A drop of every entry of the folder, through the mount and straight:
    // the same rows, the looks overlapping once they prove slow.
    void dropAgreesAndOverlaps() {
        QList<QByteArray> names;
        DIR* d = opendir(source_->path().constData());
        QVERIFY(d);
        while (const dirent* e = readdir(d)) names << QByteArray(e->d_name);
        closedir(d);
        QList<QByteArray> local, shared;
        for (const QByteArray& name : names) {
            local << source_->pathOf(name);
            shared << mountPoint_ + '/' + name;
        }
        FileListModel localList, sharedList;
        test::RecordingUi localUi, sharedUi;
        LoadDropped(localList, localUi, local);
        QCOMPARE(localList.count(), files_);
        remount(2000);
        mount_->command("reset");
        LoadDropped(sharedList, sharedUi, shared);
        QCOMPARE(namesOf(sharedList), namesOf(localList));
        QCOMPARE(sharedUi.log, localUi.log);
        const auto counts = mount_->counts();
        QVERIFY2(counts.at("in_flight_most") >= 16, std::to_string(counts.at("in_flight_most")).c_str());
    }

    // A lookup that does not return for a while (a share that stopped
    // answering): after a second the load says which file it waits on, and
    // once the lookup returns it ends as it would have.
    void loadSaysWhatItWaitsOn() {
        FileListModel local;
        test::RecordingUi localUi;
        LoadFolder(local, localUi, source_->path());
        remount(1000);
        mount_->command("hold-lookup file 151.txt");
        std::thread releaser([&] {
            for (int i = 0; i < 1000 && mount_->counts()["held"] == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            mount_->command("release");
        });
        FileListModel shared;
        test::RecordingUi ui;
        LoadFolder(shared, ui, mountPoint_);
        releaser.join();
        // Nothing else named, nothing named before the wait took a second.
        const Text named = lit("正在等待：") + mountPoint_ + "/file 151.txt";
        QCOMPARE(ui.waits.value(0), Text());
        QCOMPARE(ui.waits.value(1), named);
        QCOMPARE(ui.waits.count(named), 1);
        QVERIFY(ui.waits.size() <= 3);
        QCOMPARE(namesOf(shared), namesOf(local));
    }

    // Cancelled while the rest of the folder is listed, or while the looks
    // overlap: the rows so far stay, in order, and the count of files not
    // loaded adds up.
    void cancelOnAShare_data() {
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("fewest");  // rows at least
        // Looks prove slow after a few entries; the rest of the listing
        // (every entry of the folder, "." and ".." too) takes a turn each.
        QTest::newRow("while listing") << 100 << 1;
        QTest::newRow("while looking") << files_ + 7 + 2 + 150 << 100;
    }
    void cancelOnAShare() {
        QFETCH(int, cancelAfter);
        QFETCH(int, fewest);
        FileListModel local;
        test::RecordingUi localUi;
        LoadFolder(local, localUi, source_->path());
        remount(2000);
        FileListModel shared;
        test::RecordingUi ui;
        ui.cancelAfter = cancelAfter;
        const LoadOutcome out = LoadFolder(shared, ui, mountPoint_);
        QVERIFY(out.cancelled);
        QVERIFY2(shared.count() >= fewest && shared.count() < 200, QByteArray::number(shared.count()));
        QCOMPARE(shared.count() + out.notLoaded, qint64(files_));
        QCOMPARE(namesOf(shared), namesOf(local).mid(0, shared.count()));
    }

    // Renames through the mount, where names are looked up ahead of the
    // renames, end as they end in a local folder, where they are not: the
    // same statuses, cells, log lines and files, over plans with chains,
    // swaps, names wanted twice and files gone behind the program's back;
    // also where the file system refuses the no-replace flag (as the NFS
    // client does) and the renames go through links.
    void batchesAgreeWithLookupsAhead_data() {
        QTest::addColumn<bool>("refuseFlags");
        QTest::newRow("no-replace flag") << false;
        QTest::newRow("flag refused") << true;
    }
    void batchesAgreeWithLookupsAhead() {
        QFETCH(bool, refuseFlags);
        // Plain renames first (the lookups ahead start once renames prove
        // slow), then every case, then plain ones again.
        const QList<BatchRow> rows = plainRows("", 0, 120) + everyCase("") + plainRows("", 131, 200) +
                                     QList<BatchRow>{{"", "renamed5.txt", "early"}};
        const QByteArray local = QFile::encodeName(dir_.path()) + "/local";
        const Run plain = applyAndRestore(local, local, false, refuseFlags, rows);
        // The share's source is written straight; its rows name the mount.
        const Run shared = applyAndRestore(source_->path() + "/batch", mountPoint_ + "/batch", true, refuseFlags, rows);
        QDir(QString::fromUtf8(source_->path() + "/batch")).removeRecursively();
        QVERIFY(plain.made && shared.made);
        // Names were looked up ahead on the mount.
        QVERIFY2(shared.mostAtOnce >= 16, QByteArray::number(qlonglong(shared.mostAtOnce)));
        // Where the flag is refused, the renames went through links.
        QCOMPARE(shared.links >= 300, refuseFlags);
        QCOMPARE(shared.cells, plain.cells);
        QCOMPARE(shared.log, plain.log);
        QCOMPARE(shared.files, plain.files);
        // Some renames failed, some went, in both.
        QVERIFY(plain.cells.contains(lit("失败")) && plain.cells.contains(lit("还原失败")));
        QVERIFY(plain.cells.contains(lit("成功")) && plain.cells.contains(lit("还原成功")));
    }

    // Rows of several folders, as a drop gives them: renamed in several
    // folders at once on the mount, one at a time locally, they end the
    // same, whether the folders' rows come in turn or one folder after the
    // other. One folder is also reached through a link (two spellings, one
    // folder): its rows stay in one lane, or a chain across the spellings
    // would end otherwise.
    void batchesOverFoldersAgree_data() {
        QTest::addColumn<bool>("inTurn");
        QTest::addColumn<bool>("refuseFlags");
        QTest::newRow("folders in turn") << true << false;
        QTest::newRow("one folder after the other") << false << false;
        QTest::newRow("folders in turn, flag refused") << true << true;
    }
    void batchesOverFoldersAgree() {
        QFETCH(bool, inTurn);
        QFETCH(bool, refuseFlags);
        QList<QList<BatchRow>> byFolder;
        for (const QByteArray folder : {"d0", "d1", "d2", "d3"})
            byFolder << plainRows(folder, 0, 20) + everyCase(folder) + plainRows(folder, 131, 140);
        // Through the link: a chain with d0's own rows ("plain3" is d0's
        // "renamed3" by then), and a name d0 wants later.
        byFolder[0].insert(22, {"d0 again", "chain.txt", "renamed3"});
        byFolder[0].insert(5, {"d0 again", "first.txt", "renamed9"});
        QList<BatchRow> rows;
        for (int i = 0; i < byFolder[0].size(); ++i)
            for (const QList<BatchRow>& folder : byFolder)
                if (inTurn && i < folder.size()) rows << folder[i];
        if (!inTurn)
            for (const QList<BatchRow>& folder : byFolder) rows << folder;
        const QMap<QByteArray, QByteArray> links{{"d0 again", "d0"}};
        const QByteArray local = QFile::encodeName(dir_.path()) + "/local";
        const Run plain = applyAndRestore(local, local, false, refuseFlags, rows, links);
        const Run shared =
            applyAndRestore(source_->path() + "/batch", mountPoint_ + "/batch", true, refuseFlags, rows, links);
        QDir(QString::fromUtf8(source_->path() + "/batch")).removeRecursively();
        QVERIFY(plain.made && shared.made);
        // Renames of several folders waited at once.
        QVERIFY2(shared.mostAtOnce >= 3, QByteArray::number(qlonglong(shared.mostAtOnce)));
        QCOMPARE(shared.links > 0, refuseFlags);
        QCOMPARE(shared.cells, plain.cells);
        QCOMPARE(shared.log, plain.log);
        QCOMPARE(shared.files, plain.files);
        QVERIFY(plain.cells.contains(lit("失败")) && plain.cells.contains(lit("成功")));
    }

    // A batch over several folders stopped while renames wait in them:
    // cancelled, or killed (then the start-up recovery works out what it
    // renamed from the disk). The folders' rows come one folder after the
    // other, so the lanes stop far apart in plan order: later folders' files
    // renamed while earlier ones' were never begun. The rows, the files and
    // the record agree, and the undo takes every file back.
    void stoppedAcrossFolders_data() {
        QTest::addColumn<bool>("kill");
        QTest::newRow("cancelled") << false;
        QTest::newRow("killed") << true;
    }
    void stoppedAcrossFolders() {
        QFETCH(bool, kill);
        // First opened after the fork: no connection to it crosses into the
        // child.
        const OwnJournal journal;
        constexpr int kFolders = 4, kEach = 100;
        const QByteArray diskFolder = source_->path() + "/stopped";
        QDir(QString::fromUtf8(diskFolder)).removeRecursively();
        remount(1000);
        FileListModel list;
        for (int f = 0; f < kFolders; ++f) {
            const QByteArray sub = "/d" + QByteArray::number(f) + '/';
            QVERIFY(QDir().mkpath(QString::fromUtf8(diskFolder + sub)));
            QList<QByteArray> names;
            for (int i = 0; i < kEach; ++i) {
                names << "f" + QByteArray::number(i) + ".txt";
                const int fd = ::open((diskFolder + sub + names.back()).constData(), O_CREAT | O_WRONLY, 0644);
                QVERIFY(fd >= 0);
                ::close(fd);
            }
            test::loadRows(list, mountPoint_ + "/stopped" + sub, names);
        }
        for (int r = 0; r < list.count(); ++r) test::setCell(list, r, ColNewName, "g" + QByteArray::number(r % kEach));
        const auto renamedOnDisk = [&](int r) {
            const QByteArray in = diskFolder + "/d" + QByteArray::number(r / kEach) + '/';
            const bool renamed = ::access((in + "g" + QByteArray::number(r % kEach) + ".txt").constData(), F_OK) == 0;
            const bool still = ::access((in + "f" + QByteArray::number(r % kEach) + ".txt").constData(), F_OK) == 0;
            return renamed != still ? int(renamed) : -1;  // -1: under both names or neither
        };

        qint64 batch = 0, renamed = 0;
        if (kill) {
            mount_->command("reset");
            const pid_t child = fork();
            if (child == 0) {
                test::RecordingUi ui;
                ApplyNewNames(list, ui);
                _exit(0);
            }
            for (int i = 0; i < 5000 && mount_->counts()["rename"] < 30; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status), "the batch ended before it was killed");
            const std::vector<Interrupted> found = recoverInterrupted(Journal::program());
            QCOMPARE(int(found.size()), 1);
            for (int r = 0; r < list.count(); ++r) {
                QVERIFY2(renamedOnDisk(r) >= 0, QByteArray::number(r));
                renamed += renamedOnDisk(r);
            }
            QCOMPARE(found[0].renamed, renamed);
            batch = found[0].batch.id;
        } else {
            test::RecordingUi ui;
            ui.cancelAfter = 20;
            ApplyNewNames(list, ui);
            QVERIFY2(ui.logText().contains(lit("中途停止")), ui.logText().constData());
            for (int r = 0; r < list.count(); ++r) {
                const bool done = test::cell(list, r, ColStatus) == lit("成功");
                QVERIFY2(done || test::cell(list, r, ColStatus).isEmpty(), QByteArray::number(r));
                QCOMPARE(renamedOnDisk(r), int(done));
                renamed += done;
            }
            const std::vector<BatchSummary> history = Journal::program().history(1);
            QVERIFY(!history.empty());
            QCOMPARE(history.front().renamed, renamed);
            batch = history.front().id;
        }
        // Stopped with a later folder's file renamed, an earlier folder's not.
        QVERIFY(renamedOnDisk(kEach - 1) == 0 && renamedOnDisk((kFolders - 1) * kEach) == 1);

        FileListModel fresh;
        test::RecordingUi undoUi;
        UndoBatch(Journal::program(), batch, fresh, undoUi, false);
        // Each file renamed goes back; the record holds no other.
        QVERIFY2(
            undoUi.logText().endsWith(lit("撤销结束： 改回 ") + ToText(renamed) + lit(" 条，跳过 0 条，失败 0 条\r\n")),
            undoUi.logText().constData());
        for (int r = 0; r < list.count(); ++r) QCOMPARE(renamedOnDisk(r), 0);
        QDir(QString::fromUtf8(diskFolder)).removeRecursively();
    }

    // An undo through the mount, whose files are looked at and looked up
    // many at a time, ends as it ends in a local folder: the same log lines
    // and files, with files renamed again, removed, back under their old
    // name or whose old name another file took since the batch. Where the
    // file system refuses the no-replace flag, the refusal comes once, not
    // for every file.
    void undoAgreesWithLookupsAhead_data() {
        QTest::addColumn<bool>("refuseFlags");
        QTest::newRow("no-replace flag") << false;
        QTest::newRow("flag refused") << true;
    }
    void undoAgreesWithLookupsAhead() {
        QFETCH(bool, refuseFlags);
        constexpr int kFiles = 200;
        struct Undone {
            Text log;
            QList<QByteArray> files;
            std::map<std::string, long> counts;  // the mount's requests during the undo
        };
        const auto undoIn = [&](const QByteArray& diskFolder, const QByteArray& rowFolder, bool shared) {
            const OwnJournal journal;
            Undone out;
            QDir(QString::fromUtf8(diskFolder)).removeRecursively();
            QDir().mkpath(QString::fromUtf8(diskFolder));
            QList<QByteArray> names;
            for (int i = 0; i < kFiles; ++i) {
                names << "plain" + QByteArray::number(i) + ".txt";
                const int fd = ::open((diskFolder + '/' + names.back()).constData(), O_CREAT | O_WRONLY, 0644);
                if (fd >= 0) ::close(fd);
            }
            if (shared) remount(1000, refuseFlags);
            FileListModel list;
            test::loadRows(list, rowFolder + '/', names);
            for (int r = 0; r < list.count(); ++r)
                test::setCell(list, r, ColNewName, "renamed" + QByteArray::number(r));
            test::RecordingUi ui;
            ApplyNewNames(list, ui);
            // Behind the batch's back, through the folder the rows name; the
            // file made comes before the one removed, whose inode number it
            // would otherwise take.
            const auto at = [&](const char* name) { return rowFolder + '/' + name; };
            ::rename(at("renamed3.txt").constData(), at("again3.txt").constData());
            ::close(::open(at("plain5.txt").constData(), O_CREAT | O_WRONLY, 0644));
            ::unlink(at("renamed4.txt").constData());
            ::rename(at("renamed6.txt").constData(), at("plain6.txt").constData());
            if (shared) {
                // What the kernel knows of the names runs out first.
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                mount_->command("reset");
            }
            FileListModel fresh;
            test::RecordingUi undoUi;
            const std::vector<BatchSummary> history = Journal::program().history(1);
            if (!history.empty()) UndoBatch(Journal::program(), history.front().id, fresh, undoUi, false);
            if (shared) out.counts = mount_->counts();
            out.log = undoUi.logText().replace(fromFileName(rowFolder + '/').value(), "<folder>/");
            out.files = entriesOf(diskFolder);
            QDir(QString::fromUtf8(diskFolder)).removeRecursively();
            return out;
        };
        const Undone plain =
            undoIn(QFile::encodeName(dir_.path()) + "/local", QFile::encodeName(dir_.path()) + "/local", false);
        const Undone shared = undoIn(source_->path() + "/undo", mountPoint_ + "/undo", true);
        QVERIFY2(
            plain.log.endsWith(lit("撤销结束： 改回 ") + ToText(kFiles - 4) + lit(" 条，跳过 4 条，失败 0 条\r\n")),
            plain.log.constData());
        for (UndoSkip why : {UndoSkip::RenamedAgain, UndoSkip::Removed, UndoSkip::NameTaken, UndoSkip::AlreadyBack})
            QVERIFY2(plain.log.contains(lit(undoSkipText(why))), undoSkipText(why));
        QCOMPARE(shared.log, plain.log);
        QCOMPARE(shared.files, plain.files);
        QVERIFY(plain.files.contains("again3.txt") && plain.files.contains("plain0.txt"));
        // The files were looked at many at a time.
        QVERIFY2(shared.counts.at("in_flight_most") >= 16,
                 QByteArray::number(qlonglong(shared.counts.at("in_flight_most"))));
        // One rename call per file; with the flag refused, one refused call
        // and a link for each file.
        if (refuseFlags) {
            QVERIFY2(shared.counts.at("rename") <= 2, QByteArray::number(qlonglong(shared.counts.at("rename"))));
            QCOMPARE(shared.counts.at("link"), long(kFiles - 4));
        } else {
            QCOMPARE(shared.counts.at("rename"), long(kFiles - 4));
        }
    }

    // A rename that waits on the file system does not stop the window: the
    // batch lets it in again and again meanwhile, and a cancel made then
    // takes effect once the rename returns, its outcome shown.
    void windowAnswersWhileARenameWaits_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("released") << false;
        QTest::newRow("cancelled while held") << true;
    }
    void windowAnswersWhileARenameWaits() {
        QFETCH(bool, cancel);
        const QByteArray diskFolder = source_->path() + "/held";
        QDir(QString::fromUtf8(diskFolder)).removeRecursively();
        QVERIFY(QDir().mkpath(QString::fromUtf8(diskFolder)));
        QList<QByteArray> names;
        for (int i = 0; i < 20; ++i) {
            names << "h" + QByteArray::number(i) + ".txt";
            const int fd = ::open((diskFolder + '/' + names.back()).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        remount(1000, false, true);
        FileListModel list;
        test::loadRows(list, mountPoint_ + "/held/", names);
        for (int r = 0; r < list.count(); ++r) test::setCell(list, r, ColNewName, "n" + QByteArray::number(r));

        // Notes when the window was let in, and whether a rename was
        // waiting then; cancels at the first such time when told to.
        struct WatchingUi : test::RecordingUi {
            DelayMount* mount = nullptr;
            bool cancel = false;
            QElapsedTimer clock;
            std::vector<qint64> times;
            int whileHeld = 0;
            void letIn() {
                times.push_back(clock.elapsed());
                const bool held = mount->counts()["held"] > 0;
                whileHeld += held;
                if (cancel && held) cancelAfter = 0;
            }
            bool keepResponsive(qint64 done, qint64 total) override {
                letIn();
                return RecordingUi::keepResponsive(done, total);
            }
            bool keepWaiting(qint64 done, qint64 total, const Text& waitingOn) override {
                letIn();
                return RecordingUi::keepWaiting(done, total, waitingOn);
            }
        } ui;
        ui.mount = mount_.get();
        ui.cancel = cancel;
        ui.clock.start();
        std::thread releaser([&] {
            for (int i = 0; i < 1000 && mount_->counts()["held"] == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            mount_->command("release");
        });
        ApplyNewNames(list, ui);
        releaser.join();

        // Let in all along, several times while the rename waited.
        QVERIFY2(ui.whileHeld >= 5, QByteArray::number(ui.whileHeld));
        qint64 longest = 0;
        for (size_t i = 1; i < ui.times.size(); ++i) longest = std::max(longest, ui.times[i] - ui.times[i - 1]);
        QVERIFY2(longest < 300, QByteArray::number(longest));
        // The held rename went through; after a cancel no other began.
        for (int r = 0; r < list.count(); ++r) {
            const bool renamed = !cancel || r == 0;
            QCOMPARE(test::cell(list, r, ColStatus), renamed ? lit("成功") : Text());
            QCOMPARE(::access((diskFolder + "/n" + QByteArray::number(r) + ".txt").constData(), F_OK) == 0, renamed);
        }
        QDir(QString::fromUtf8(diskFolder)).removeRecursively();
    }
};

int main(int argc, char** argv) {
    if (!DelayMount::possible()) {
        std::fprintf(stderr, "no /dev/fuse: skipped\n");
        return 77;
    }
    QCoreApplication app(argc, argv);
    TestShare test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_share.moc"
