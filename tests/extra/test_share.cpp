// Loads and batches on a share stand-in (kelmora_delayfs: every request
// answered after a delay) give what they give on the local folder behind
// it, while their looks at the files overlap. Needs /dev/fuse (exits 77
// without).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "DelayMount.h"
#include "LoadedRows.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "text/ByteOps.h"

using namespace kelmora;
using kelmora::testing::DelayMount;

namespace {

// The cells a load fills from a file's name, row by row.
QList<Text> namesOf(const FileListModel& list) {
    QList<Text> cells;
    for (int r = 0; r < list.count(); ++r)
        cells << list.text(r, ColCurrentName) + '|' + list.text(r, ColExtension) + '|' + list.text(r, ColLoadedName);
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
        LoadFolderCommand(local, ui, source_->path());
        QCOMPARE(local.count(), files_);
        remount(2000);
        mount_->command("reset");
        test::RecordingUi sharedUi;
        LoadFolderCommand(shared, sharedUi, mountPoint_);
        const auto counts = mount_->counts();
        QCOMPARE(namesOf(shared), namesOf(local));
        QCOMPARE(sharedUi.log, ui.log);
        for (int r = 0; r < shared.count(); ++r) {
            QCOMPARE(shared.text(r, ColFolder), Text(mountPoint_ + '/'));
            // Created just now (the mount gives modification times).
            const qint64 age = ToInteger64(shared.text(r, ColAge));
            QVERIFY2(age >= 0 && age < 600, qPrintable(shared.text(r, ColLoadedName)));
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
        // Rows in list order: plain renames first (the lookups ahead start
        // once renames prove slow), then every case, then plain ones again.
        QList<QByteArray> names;
        QList<QByteArray> wanted;  // base names, the extension kept
        const auto row = [&](const QByteArray& name, const QByteArray& to) {
            names << name + ".txt";
            wanted << to;
        };
        for (int i = 0; i < 120; ++i) row("plain" + QByteArray::number(i), "renamed" + QByteArray::number(i));
        row("a", "b"), row("b", "c"), row("c", "d");         // a chain, each wanting the next one's name
        row("x", "y"), row("y", "x");                        // a swap
        row("one", "twice"), row("two", "twice");            // a name wanted twice
        row("gone", "back");                                 // removed after the load
        row("same", "same");                                 // onto its own name
        row("later", "plain130"), row("plain130", "moved");  // a name freed only afterwards
        for (int i = 131; i < 200; ++i) row("plain" + QByteArray::number(i), "renamed" + QByteArray::number(i));
        row("renamed5", "early");  // a name an earlier row took

        struct Run {
            QList<Text> cells;
            Text log;  // the panel's text: a slow batch appends it in more pieces
            QList<QByteArray> files;
            bool made = true;
            long mostAtOnce = 0;  // requests waiting at once on the mount
            long links = 0;       // links made on the mount
        };
        const auto runIn = [&](const QByteArray& diskFolder, const QByteArray& rowFolder, bool shared) {
            Run run;
            QDir(QString::fromUtf8(diskFolder)).removeRecursively();
            QDir().mkpath(QString::fromUtf8(diskFolder));
            for (const QByteArray& name : names) {
                const int fd = ::open((diskFolder + '/' + name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
                run.made &= fd >= 0 && ::write(fd, name.constData(), size_t(name.size())) == name.size();
                if (fd >= 0) ::close(fd);
            }
            if (shared) {
                remount(1000, refuseFlags);
                run.made &= mount_->mounted();
                mount_->command("reset");
            }
            FileListModel list;
            test::loadRows(list, rowFolder + '/', names);
            for (int r = 0; r < list.count(); ++r) list.setText(r, ColNewName, wanted[r]);
            run.made &= ::unlink((diskFolder + "/gone.txt").constData()) == 0;
            test::RecordingUi ui;
            const auto keepCells = [&] {
                for (int r = 0; r < list.count(); ++r)
                    for (int c : {ColCurrentName, ColNewName, ColExtension, ColStatus}) run.cells << list.text(r, c);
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
            DIR* d = opendir(diskFolder.constData());
            while (const dirent* e = d ? readdir(d) : nullptr) run.files << QByteArray(e->d_name);
            if (d) closedir(d);
            std::sort(run.files.begin(), run.files.end());
            return run;
        };
        const QByteArray local = QFile::encodeName(dir_.path()) + "/local";
        const Run plain = runIn(local, local, false);
        // The share's source is written straight; its rows name the mount.
        const Run shared = runIn(source_->path() + "/batch", mountPoint_ + "/batch", true);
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
        for (int r = 0; r < list.count(); ++r) list.setText(r, ColNewName, "n" + QByteArray::number(r));

        // Notes when the window was let in, and whether a rename was
        // waiting then; cancels at the first such time when told to.
        struct WatchingUi : test::RecordingUi {
            DelayMount* mount = nullptr;
            bool cancel = false;
            QElapsedTimer clock;
            std::vector<qint64> times;
            int whileHeld = 0;
            bool keepResponsive(qint64 done, qint64 total) override {
                times.push_back(clock.elapsed());
                const bool held = mount->counts()["held"] > 0;
                whileHeld += held;
                if (cancel && held) cancelAfter = 0;
                return RecordingUi::keepResponsive(done, total);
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
            QCOMPARE(list.text(r, ColStatus), renamed ? lit("成功") : Text());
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
