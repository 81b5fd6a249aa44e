// The forecast's promise and the no-loss guarantee on the file systems of
// USB sticks, camera cards and Windows disks, and on btrfs and xfs: images
// made here and mounted through their real drivers (exFAT through
// exfat-fuse, NTFS through ntfs-3g in both of its name spaces, btrfs and xfs
// through the kernel; FAT has no driver here that can stand in for it, see
// promisesHold). On each, for every kind of
// preview (a prefix, letter case only, refused characters, long Chinese
// names, a new name that another file holds but for letter case, chains of
// names, and all of them mixed at random): every row the forecast marks
// fails, every row it leaves unmarked succeeds, and no file is lost,
// duplicated or overwritten, through the apply and the restore after it.
//
// Needs root, /dev/fuse and a loop device; skips with a message without
// them. Every mount is undone when a case ends, also when it fails (and by
// the CTest cleanup fixture, should the program itself die). KELMORA_SEED
// replays a run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Forecasts.h"
#include "ListCells.h"
#include "MixedNames.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "apply/FileSystemRules.h"
#include "apply/Journal.h"
#include "apply/RestoreLoadedNames.h"
#include "apply/UndoBatch.h"
#include "filelist/Load.h"

using namespace kelmora;

namespace {

QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Runs a program; its exit code (-1 when it could not run), its output in
// `output`.
int run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One file system, as the test makes and mounts it.
struct Kind {
    const char* name;       // as the table shows it
    const char* mkfs;       // the program that makes it
    QStringList mkfsArgs;   // before the image
    qint64 megabytes;       // of the image
    bool loopDevice;        // mounted from a loop device (else from the image)
    const char* mounter;    // "mount" for the kernel, else a FUSE driver
    QStringList mountArgs;  // before the source and the folder
    bool fuse;
    const char* rules;  // the kind of rules the program finds for it
};

const QList<Kind>& kinds() {
    static const QList<Kind> all{
        // exfat-fuse and ntfs-3g give their mounts no subtype: their boot
        // sectors tell.
        {"exFAT (exfat-fuse)", "mkfs.exfat", {}, 64, true, "mount.exfat-fuse", {}, true, "exfat-fuse"},
        {"NTFS (ntfs-3g)", "mkntfs", {"-q", "-F", "-f"}, 64, false, "ntfs-3g", {}, true, "ntfs-3g"},
        // Windows' names, as desktops mount NTFS.
        {"NTFS (ntfs-3g, windows_names)",
         "mkntfs",
         {"-q", "-F", "-f"},
         64,
         false,
         "ntfs-3g",
         {"-o", "windows_names"},
         true,
         "ntfs-3g"},
        // Debian's one FAT driver of FUSE; see promisesHold for why it is
        // left out.
        {"FAT (fusefat)", "mkfs.vfat", {}, 64, false, "fusefat", {"-o", "rw+"}, true, "fusefat"},
        {"btrfs", "mkfs.btrfs", {"-q"}, 128, true, "mount", {}, false, "posix"},
        {"xfs", "mkfs.xfs", {"-q"}, 320, true, "mount", {}, false, "posix"},
    };
    return all;
}

// An image made and mounted; the destructor undoes the mount, the loop
// device and the image.
class Mounted {
public:
    Mounted(const Kind& kind, const QString& root) : kind_(kind) {
        QDir().mkpath(root);
        work_ = std::make_unique<QTemporaryDir>(root + "/fs-XXXXXX");
        image_ = work_->filePath("image");
        mountPoint_ = work_->filePath("mnt");
        QDir().mkpath(mountPoint_);
    }
    ~Mounted() {
        if (mounted_) {
            const QString fusermount = tool("fusermount3").isEmpty() ? tool("fusermount") : tool("fusermount3");
            for (int attempt = 0; attempt < 20 && mounted_; ++attempt) {
                mounted_ =
                    kind_.fuse ? run(fusermount, {"-u", mountPoint_}) != 0 : run(tool("umount"), {mountPoint_}) != 0;
                if (mounted_) QThread::msleep(100);
            }
            if (mounted_) run(tool("umount"), {"-l", mountPoint_});
        }
        if (!loop_.isEmpty()) run(tool("losetup"), {"-d", loop_});
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    // Makes and mounts the file system; the reason when it cannot.
    QString make() {
        if (!work_->isValid()) return "no folder for the image";
        const QString mkfs = tool(kind_.mkfs), mounter = tool(kind_.mounter);
        if (mkfs.isEmpty() || mounter.isEmpty())
            return QString("%1 or %2 is not installed (tools/deps.sh installs them)").arg(kind_.mkfs, kind_.mounter);
        QFile image(image_);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(kind_.megabytes << 20)) return "no room for the image";
        image.close();
        QByteArray out;
        if (run(mkfs, kind_.mkfsArgs + QStringList{image_}, &out) != 0)
            return QString("%1 failed: %2").arg(kind_.mkfs, QString::fromUtf8(out));
        QString source = image_;
        if (kind_.loopDevice) {
            if (run(tool("losetup"), {"-f", "--show", image_}, &out) != 0)
                return "no loop device: " + QString::fromUtf8(out).trimmed();
            loop_ = source = QString::fromUtf8(out).trimmed();
        }
        if (run(mounter, kind_.mountArgs + QStringList{source, mountPoint_}, &out) != 0)
            return QString("this machine cannot mount it (%1)").arg(QString::fromUtf8(out).trimmed());
        mounted_ = true;
        return {};
    }

    QByteArray path() const { return QFile::encodeName(mountPoint_); }

private:
    const Kind& kind_;
    std::unique_ptr<QTemporaryDir> work_;
    QString image_, mountPoint_, loop_;
    bool mounted_ = false;
};

enum class Case { Prefix, CaseOnly, Refused, Long, CaseCollision, Chain, Mixed };
const char* const kCaseNames[] = {"prefix", "case only", "refused characters", "long names", "case collision",
                                  "chain",  "mixed"};
constexpr int kCases = 7;

// One line of the table.
struct Outcome {
    int rows = 0, marked = 0, failed = 0, disagreeing = 0, lost = 0, restoreFailed = 0;
    int undoDiffers = 0;  // names that the undos from the history did not give back
};

QByteArray readFile(const QByteArray& path) {
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of a folder: its name and its content.
QMap<QByteArray, QByteArray> namedContents(const QByteArray& folder) {
    QMap<QByteArray, QByteArray> all;
    QDir dir(QFile::decodeName(folder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        all.insert(QFile::encodeName(name), readFile(folder + '/' + QFile::encodeName(name)));
    return all;
}

int differences(const QMap<QByteArray, QByteArray>& a, const QMap<QByteArray, QByteArray>& b) {
    int n = 0;
    for (auto it = a.cbegin(); it != a.cend(); ++it) n += b.value(it.key(), "<none>") != it.value();
    return n + int(std::max<qsizetype>(0, b.size() - a.size()));
}

// The contents of every file of a folder.
QList<QByteArray> contents(const QByteArray& folder) {
    QList<QByteArray> all;
    QDir dir(QFile::decodeName(folder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        all << readFile(folder + '/' + QFile::encodeName(name));
    std::sort(all.begin(), all.end());
    return all;
}

// One case on one mounted file system: a folder of files, a preview, the
// forecast, the apply, the restore, and the restore undone from the history.
class Trial {
public:
    Trial(const QByteArray& folder, Case c, QRandomGenerator& rng) : folder_(folder), case_(c), rng_(rng) {}

    Outcome run() {
        QDir().mkpath(QFile::decodeName(folder_));
        makeFiles(c(Case::Long) ? 40 : 100);
        loadFolderCommand(list_, ui_, folder_);
        preview();
        test::markApplyProblems(list_);
        std::vector<bool> marked;
        for (int r = 0; r < list_.count(); ++r)
            marked.push_back(list_.row(r).applyProblem && *list_.row(r).applyProblem != ApplyProblem::NoNewName);
        const QList<QByteArray> before = contents(folder_);
        ApplyNewNames(list_, ui_);

        Outcome out;
        out.rows = list_.count();
        const Text failedText = lit("失败");
        for (int r = 0; r < list_.count(); ++r) {
            if (test::cell(list_, r, ColStatus) == lit("成功")) {
                // Renamed: its present name holds its file.
                const QByteArray path =
                    folder_ + '/' +
                    *toFileName(test::cell(list_, r, ColCurrentName) + test::cell(list_, r, ColExtension));
                if (readFile(path) != contentOf_.value(r)) {
                    ++out.lost;
                    qWarning("row %d reports success, but %s does not hold its file", r, path.constData());
                }
            }
            const bool failed = test::cell(list_, r, ColStatus) == failedText;
            out.marked += marked[size_t(r)];
            out.failed += failed;
            if (failed != marked[size_t(r)]) {
                ++out.disagreeing;
                qWarning("row %d: marked %d, failed %d: \"%s\" -> \"%s\"%s", r, int(marked[size_t(r)]), int(failed),
                         qPrintable(toUnicode(test::cell(list_, r, ColLoadedName))),
                         qPrintable(toUnicode(test::cell(list_, r, failed ? ColNewName : ColCurrentName))),
                         qPrintable(toUnicode(test::cell(list_, r, ColExtension))));
            }
        }
        const QList<QByteArray> applied = contents(folder_);
        out.lost += lostBetween(before, applied);
        const QMap<QByteArray, QByteArray> appliedNames = namedContents(folder_);
        RestoreLoadedNames(list_, ui_);
        for (int r = 0; r < list_.count(); ++r) out.restoreFailed += test::cell(list_, r, ColStatus) != lit("还原成功");
        out.lost += lostBetween(before, contents(folder_));

        // The restore undone from its record (files known by name, size
        // and time on FAT and exFAT), then that undo undone.
        const QMap<QByteArray, QByteArray> restoredNames = namedContents(folder_);
        const std::vector<BatchSummary> history = Journal::program().history(1);
        if (!history.empty() && history.front().command == JournalCommand::Restore) {
            FileListModel none;
            UndoBatch(Journal::program(), history.front().id, none, ui_, false);
            out.undoDiffers += differences(appliedNames, namedContents(folder_));
            UndoBatch(Journal::program(), Journal::program().history(1).front().id, none, ui_, false);
            out.undoDiffers += differences(restoredNames, namedContents(folder_));
        }
        out.lost += lostBetween(before, contents(folder_));
        return out;
    }

private:
    bool c(Case which) const { return case_ == which; }

    static int lostBetween(const QList<QByteArray>& before, const QList<QByteArray>& after) {
        // Each content is unique: any difference is a file lost, doubled or
        // overwritten.
        int lost = 0;
        for (const QByteArray& content : before) lost += after.count(content) != 1;
        return lost + int(std::max<qsizetype>(0, after.size() - before.size()));
    }

    // Files of mixed names, as the file system takes them (a name it
    // refuses, or one it holds already but for letter case, is left out).
    void makeFiles(int count) {
        for (int i = 0; created_ < count && i < 4 * count; ++i) {
            QByteArray name = kelmora::testdata::kMixedNames[size_t(i) % kelmora::testdata::kMixedNames.size()];
            if (i >= int(kelmora::testdata::kMixedNames.size())) {
                const qsizetype dot = name.lastIndexOf('.');
                const QByteArray tag = (rng_.bounded(2) ? " 第" : " No") + QByteArray::number(i);
                name.insert(dot > 0 ? dot : name.size(), tag);
            }
            const QByteArray path = folder_ + '/' + name;
            const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            const QByteArray content = "file " + QByteArray::number(i) + ' ' + name;
            const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
            ::close(fd);
            QVERIFY(written);
            ++created_;
        }
    }

    QString randomRefused() {
        static const QStringList chars{":", "?", "*", "\"", "<", ">", "|", "\\"};
        return chars[int(rng_.bounded(chars.size()))];
    }

    QString longName() {
        // 60 to 300 characters: under and over 255 bytes, under and over 255
        // UTF-16 units; now and then an emoji, which counts two units.
        QString s;
        const int n = 60 + int(rng_.bounded(241));
        for (int i = 0; i < n; ++i) s += rng_.bounded(12) == 0 ? QString::fromUtf8("😀") : QString::fromUtf8("长");
        return s;
    }

    static QString flipCase(const QString& s) {
        QString out = s;
        for (QChar& ch : out)
            if (ch.isLetter() && ch.unicode() < 128) ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
        return out;
    }

    QString baseOf(int r) const { return toUnicode(test::cell(list_, r, ColCurrentName)); }

    // The new name of one row for a case.
    QString newName(int r, Case kind) {
        const int rows = list_.count();
        switch (kind) {
        case Case::Prefix: return QStringLiteral("新_") + baseOf(r);
        case Case::CaseOnly: return flipCase(baseOf(r));
        case Case::Refused: {
            if (rng_.bounded(3) == 0) return baseOf(r) + "_ok";
            QString base = baseOf(r);
            base.insert(int(rng_.bounded(base.size() + 1)), randomRefused());
            return base;
        }
        case Case::Long: return longName();
        case Case::CaseCollision: {
            // The name of another row with the same extension, its letter
            // case changed (or, without one, the row's own).
            QList<int> alike;
            for (int o = 0; o < rows; ++o)
                if (o != r && test::cell(list_, o, ColExtension) == test::cell(list_, r, ColExtension)) alike << o;
            return flipCase(baseOf(alike.isEmpty() ? r : alike[int(rng_.bounded(alike.size()))]));
        }
        case Case::Chain: {
            // The next row's name (an extension alike), or a free one at the
            // chain's end; chains one way fail, the other way succeed.
            const int next = r + 1;
            if (next < rows && test::cell(list_, next, ColExtension) == test::cell(list_, r, ColExtension))
                return baseOf(next);
            return baseOf(r) + "_end";
        }
        case Case::Mixed: return newName(r, Case(rng_.bounded(int(Case::Mixed))));
        }
        return {};
    }

    void preview() {
        for (int r = 0; r < list_.count(); ++r)
            contentOf_.insert(r, readFile(folder_ + '/' + *toFileName(test::cell(list_, r, ColLoadedName))));
        if (c(Case::Chain) && rng_.bounded(2)) {
            // The chain the other way round: each row takes the name of the
            // one before it, which has moved on by then.
            for (int r = list_.count() - 1; r >= 0; --r) {
                const bool alike =
                    r > 0 && test::cell(list_, r - 1, ColExtension) == test::cell(list_, r, ColExtension);
                test::setCell(list_, r, ColNewName, fromUnicode(alike ? baseOf(r - 1) : baseOf(r) + "_end"));
            }
            return;
        }
        for (int r = 0; r < list_.count(); ++r) test::setCell(list_, r, ColNewName, fromUnicode(newName(r, case_)));
    }

    QByteArray folder_;
    Case case_;
    QRandomGenerator& rng_;
    FileListModel list_;
    test::RecordingUi ui_;
    QHash<int, QByteArray> contentOf_;
    int created_ = 0;
};

QString& table() {
    static QString t;
    return t;
}

}  // namespace

class TestFileSystems : public QObject {
    Q_OBJECT
    QTemporaryDir state_;

private Q_SLOTS:
    // The undos read the history: one of this test's own.
    void initTestCase() { qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path())); }

    void cleanupTestCase() {
        if (!table().isEmpty())
            qInfo(
                "\n| file system | case | rows | marked | failed | disagreeing | lost | restore failed |\n"
                "|---|---|---|---|---|---|---|---|\n%s",
                qPrintable(table()));
    }

    void promisesHold_data() {
        QTest::addColumn<int>("kind");
        for (int k = 0; k < kinds().size(); ++k) QTest::newRow(kinds()[k].name) << k;
    }

    void promisesHold() {
        QFETCH(int, kind);
        const Kind& fs = kinds()[kind];
        if (geteuid() != 0) QSKIP("needs root to make and mount file-system images");
        // Measured with plain rename(2), no program of ours: fusefat refuses
        // every name beyond ASCII, and renaming in a folder of a hundred
        // long names writes directory entries over files' contents (files
        // lost, entries doubled). It cannot stand in for FAT, whose rules
        // are checked in the forecast's own tests.
        if (QByteArrayView(fs.rules) == "fusefat")
            QSKIP("fusefat cannot stand in for FAT: no names beyond ASCII, and it corrupts folders of long names");
        if (fs.fuse && access("/dev/fuse", R_OK | W_OK) != 0) QSKIP("needs /dev/fuse");
        if (fs.loopDevice && access("/dev/loop-control", R_OK | W_OK) != 0) QSKIP("needs a loop device");
        const QString root = qEnvironmentVariable("KELMORA_FS_TEST_DIR", QDir::tempPath() + "/kelmora-fs-test");
        Mounted mounted(fs, root);
        const QString why = mounted.make();
        if (!why.isEmpty()) QSKIP(qPrintable(QString("%1: %2").arg(fs.name, why)));

        const quint32 seed = qEnvironmentVariableIsSet("KELMORA_SEED")
                                 ? quint32(qEnvironmentVariable("KELMORA_SEED").toULong())
                                 : QRandomGenerator::global()->generate();
        // The program knows the file system for what it is.
        const int fd = open(mounted.path().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const FileSystemRules rules = rulesOfFolder(fd);
        close(fd);
        QCOMPARE(QByteArrayView(rules.kind), QByteArrayView(fs.rules));
        if (QByteArrayView(fs.name).contains("windows_names")) QVERIFY(rules.refusesWindowsCharacters);

        QRandomGenerator rng(seed + quint32(kind));
        for (int c = 0; c < kCases; ++c) {
            Trial trial(mounted.path() + "/case" + QByteArray::number(c), Case(c), rng);
            const Outcome out = trial.run();
            if (QTest::currentTestFailed()) return;
            table() += QString("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                           .arg(fs.name, kCaseNames[c])
                           .arg(out.rows)
                           .arg(out.marked)
                           .arg(out.failed)
                           .arg(out.disagreeing)
                           .arg(out.lost)
                           .arg(out.restoreFailed);
            if (out.disagreeing || out.lost)
                qWarning("Replay with KELMORA_SEED=%u (%s, %s)", seed, fs.name, kCaseNames[c]);
            QCOMPARE(out.lost, 0);
            QCOMPARE(out.disagreeing, 0);
            QCOMPARE(out.undoDiffers, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileSystems)
#include "test_file_systems.moc"
