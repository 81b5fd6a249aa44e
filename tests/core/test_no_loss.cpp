// No file is ever lost: long random sequences of the program's own commands,
// run through the core on real temporary folders, with files renamed and
// deleted behind the program's back. After every step the folders hold the
// same file contents as before (less what was deleted behind its back), and
// every row that reports success names its file.
//
// KELMORA_STEPS sets the number of steps (default 10000), KELMORA_SEED
// replays a run; the seed is printed when a check fails.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include "Forecasts.h"
#include "ListCells.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"
#include "filelist/Selection.h"
#include "prep/FilterByExtension.h"
#include "prep/SortByAge.h"
#include "rules/AddPreview.h"
#include "rules/DeletePreview.h"
#include "rules/NumberingPreview.h"
#include "rules/ReplacePreview.h"
#include "text/TextScript.h"

using namespace kelmora;

namespace {

// Names a folder starts with: every shape a name can take.
const QStringList kNamePool{
    "a.txt",         "b.txt",        "A.txt",       "B.TXT",         "c.doc",      "report.final.doc",
    ".hidden",       ".txt",         "noext",       "two words.txt", "第01集.mp4", "第02集.mp4",
    "照片 001.jpg",  "中文名字.txt", "😀 party.png", "x.y.z",         "a",          "b",
    "Photo_ABC.jpg", "track 01.mp3", "..dots..txt", "한국어.txt"};

// Texts the random page states are made of: markers, replacements, additions.
const QStringList kTextPool{"",   "a",  "b",    "A", ".",   "/",  "_",  "-",     " ",    "txt",  ".txt", "第",
                            "集", "01", "中文", "😀", "x/y", "..", "ab", "Photo", "new_", "１２", "-3"};

class Run {
public:
    explicit Run(quint32 seed) : rng_(seed) {}

    void setUp() {
        for (const char* name : {"one", "two"}) {
            const QByteArray path = root_.pathOf(name) + '/';
            QVERIFY(QDir().mkpath(QFile::decodeName(path)));
            folders_ << path;
            // A subfolder, which no load takes and nothing may touch.
            QVERIFY(QDir().mkpath(QFile::decodeName(path + "sub")));
            addFile(path + "sub/inside.txt");
            QStringList names = kNamePool;
            std::shuffle(names.begin(), names.end(), std::mt19937(rng_.generate()));
            for (int i = 0; i < 8 + int(rng_.bounded(8)); ++i) addFile(path + names[i].toUtf8());
        }
        // A folder holding every name of the pool, put in the place of
        // folder "two" for single batches: no batch may touch it.
        impostor_ = root_.pathOf("impostor/");
        QVERIFY(QDir().mkpath(QFile::decodeName(impostor_)));
        for (const QString& name : kNamePool) {
            QFile f(QFile::decodeName(impostor_ + name.toUtf8()));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            f.write("impostor " + name.toUtf8());
        }
    }

    void step(int n) {
        step_ = n;
        const int what = int(rng_.bounded(100));
        if (what < 6)
            loadFolder();
        else if (what < 10)
            loadDrop();
        else if (what < 13)
            filter();
        else if (what < 16)
            sort();
        else if (what < 24)
            checks();
        else if (what < 30)
            replacePreview();
        else if (what < 38)
            deletePreview();
        else if (what < 46)
            addPreview();
        else if (what < 52)
            numberingPreview();
        else if (what < 72)
            apply();
        else if (what < 82)
            restore();
        else if (what < 88)
            changeExtension();
        else if (what < 92)
            renameBehindOurBack();
        else if (what < 96)
            batchInSwappedFolder();
        else
            deleteBehindOurBack();
        checkNothingLost();
        checkSuccessfulRowsNameTheirFiles();
    }

    // How often each status was seen after a batch, to show the run did real work.
    QMap<Text, int> statuses;

    QString where() const { return QStringLiteral("step %1 (%2)").arg(step_).arg(lastCommand_); }

    // The list and the folders, for a failure's report.
    void dump() const {
        for (int r = 0; r < list_.count(); ++r) {
            QStringList cells;
            for (int c = 0; c < ColumnCount; ++c) cells << toUnicode(test::cell(list_, r, c));
            qWarning("row %d %s [%s] holds \"%s\"", r, test::checked(list_, r) ? "x" : " ",
                     qPrintable(cells.join(QStringLiteral(" | "))), loadedContent(r).constData());
        }
        for (const QByteArray& path : allFiles())
            qWarning("file %s holds \"%s\"", path.constData(), read(path).constData());
    }

private:
    // ---- the world ----
    void addFile(const QByteArray& path) {
        const QByteArray content =
            "file #" + QByteArray::number(nextId_++) + ' ' + QByteArray::number(rng_.generate64(), 36);
        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        f.write(content);
        expected_.insert(content);
    }

    static QByteArray read(const QByteArray& path) {
        QFile f(QFile::decodeName(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QList<QByteArray> entries(const QByteArray& folder) {
        QList<QByteArray> names;
        if (DIR* d = opendir(folder.constData())) {
            while (const dirent* e = readdir(d)) {
                const QByteArray name(e->d_name);
                if (name != "." && name != "..") names << name;
            }
            closedir(d);
        }
        return names;
    }

    QList<QByteArray> allFiles() const {
        QList<QByteArray> paths;
        for (const QByteArray& folder : folders_)
            for (const QByteArray& name : entries(folder))
                if (name != "sub") paths << folder + name;
        return paths;
    }

    // ---- commands ----
    void loadFolder() {
        const QByteArray folder = folders_[int(rng_.bounded(folders_.size()))];
        lastCommand_ = "load folder";
        loadFolderCommand(list_, ui_, folder.chopped(1));
        rememberLoadedContents();
    }

    void loadDrop() {
        QList<QByteArray> paths;
        const QList<QByteArray> files = allFiles();
        for (int i = 0, k = int(rng_.bounded(6)); i < k && !files.isEmpty(); ++i)
            paths << files[int(rng_.bounded(files.size()))];
        if (rng_.bounded(4) == 0) paths << folders_[0] + "sub";
        lastCommand_ = "drop";
        LoadDropped(list_, ui_, paths);
        rememberLoadedContents();
    }

    // What each row's file held when it was loaded, by its loaded path, so a
    // row can be followed through sorts and filters. A load replaces the whole
    // list, and a path may hold another file by now than at an earlier load.
    void rememberLoadedContents() {
        contentOf_.clear();
        sharedAtLoad_.clear();
        for (int r = 0; r < list_.count(); ++r) {
            const QByteArray path = *toFileName(test::cell(list_, r, ColFolder) + test::cell(list_, r, ColLoadedName));
            if (contentOf_.contains(path))
                sharedAtLoad_.insert(path);
            else
                contentOf_.insert(path, read(path));
        }
    }

    QByteArray loadedContent(int r) const {
        return contentOf_.value(*toFileName(test::cell(list_, r, ColFolder) + test::cell(list_, r, ColLoadedName)));
    }

    void filter() {
        lastCommand_ = "filter";
        const QStringList exts{"txt", "TXT", "doc", "mp4", "", ".txt", "hidden"};
        FilterByExtension(list_, ui_, fromUnicode(exts[int(rng_.bounded(exts.size()))]), FilterRule(rng_.bounded(3)));
    }

    void sort() {
        lastCommand_ = "sort";
        SortByAge(list_, ColAge, rng_.bounded(2) ? AgeOrder::Ascending : AgeOrder::Descending);
    }

    void checks() {
        lastCommand_ = "check marks";
        switch (rng_.bounded(4)) {
        case 0: SelectAll(list_); break;
        case 1: InvertChecks(list_); break;
        case 2:
            if (rng_.bounded(4) == 0) ClearList(list_);
            break;
        default:
            if (list_.count() > 0) {
                const int r = int(rng_.bounded(list_.count()));
                list_.setChecked(r, !test::checked(list_, r));
            }
        }
    }

    Text randomText() { return fromUnicode(kTextPool[int(rng_.bounded(kTextPool.size()))]); }
    bool coin() { return rng_.bounded(2) == 1; }

    void replacePreview() {
        lastCommand_ = "replace preview";
        ReplacePage p;
        p.replaceInName = coin();
        p.find = randomText();
        p.replaceWith = randomText();
        p.keep = {coin(), coin(), coin(), rng_.bounded(4) == 0, rng_.bounded(4) == 0};
        ReplacePreview(list_, ui_, p);
    }

    void deletePreview() {
        lastCommand_ = "delete preview";
        DeletePage p;
        switch (rng_.bounded(9)) {  // one radio button of the page, or none
        case 0: p.mode = DeleteMode::Range; break;
        case 1: p.mode = DeleteMode::RemoveText; break;
        case 2: p.mode = DeleteMode::AfterMarker; break;
        case 3: p.mode = DeleteMode::BeforeMarker; break;
        case 4:
            p.mode = DeleteMode::Class;
            p.drop.letters = true;
            break;
        case 5:
            p.mode = DeleteMode::Class;
            p.drop.hanzi = true;
            break;
        case 6:
            p.mode = DeleteMode::Class;
            p.drop.digits = true;
            break;
        case 7:
            p.mode = DeleteMode::Class;
            p.drop.symbols = true;
            break;
        default: p.mode = DeleteMode::None; break;
        }
        p.rangeFirst = QByteArray::number(int(rng_.bounded(7)) - 1);
        p.rangeLast = QByteArray::number(int(rng_.bounded(9)) - 1);
        p.textToRemove = randomText();
        p.afterMarkerText = randomText();
        p.beforeMarkerText = randomText();
        DeletePreview(list_, ui_, p);
    }

    void addPreview() {
        lastCommand_ = "add preview";
        AddPage p;
        switch (rng_.bounded(4)) {
        case 0: p.mode = AddMode::Prefix; break;
        case 1: p.mode = AddMode::Suffix; break;
        case 2: p.mode = AddMode::AfterMarker; break;
        default: p.mode = AddMode::BeforeMarker; break;
        }
        p.prefixText = randomText();
        p.suffixText = randomText();
        p.afterMarkerText = randomText();
        p.afterAddition = randomText();
        p.beforeMarkerText = randomText();
        p.beforeAddition = randomText();
        AddPreview(list_, ui_, p);
    }

    void numberingPreview() {
        lastCommand_ = "numbering preview";
        NumberingPage p;
        p.start = randomText();
        p.place = coin() ? NumberPlace::Front : NumberPlace::Back;
        p.separator = coin();
        p.pad = coin();
        NumberingPreview(list_, ui_, p);
    }

    // Applying: first the forecast, which must agree with what happens.
    void apply() {
        lastCommand_ = "apply";
        test::markApplyProblems(list_);
        QList<int> applied;
        QList<bool> marked;
        clearStatuses();
        for (int r = 0; r < list_.count(); ++r) {
            if (!takesPartInApply(list_.row(r))) continue;
            applied << r;
            marked << list_.row(r).applyProblem.has_value();
        }
        ApplyNewNames(list_, ui_);
        followStaleRows();
        static const Text failed = lit("失败");
        for (int r : applied) ++statuses[test::cell(list_, r, ColStatus)];
        for (int i = 0; i < applied.size(); ++i) {
            const bool didFail = test::cell(list_, applied[i], ColStatus) == failed;
            if (didFail != marked[i])
                QFAIL(qPrintable(where() + QStringLiteral(": row %1 forecast %2 but %3")
                                               .arg(applied[i])
                                               .arg(marked[i] ? "failure" : "success")
                                               .arg(didFail ? "failed" : "succeeded")));
        }
    }

    void restore() {
        lastCommand_ = "restore";
        clearStatuses();
        RestoreLoadedNames(list_, ui_);
        followStaleRows();
        static const Text restored = lit("还原成功");
        for (int r = 0; r < list_.count(); ++r) ++statuses[test::cell(list_, r, ColStatus)];
        for (int r = 0; r < list_.count(); ++r) {
            if (!ownsItsFile(r)) continue;
            const QByteArray loaded =
                *toFileName(test::cell(list_, r, ColFolder) + test::cell(list_, r, ColLoadedName));
            if (test::cell(list_, r, ColStatus) == restored) {
                QVERIFY2(read(loaded) == loadedContent(r),
                         qPrintable(where() + ": a restored row's loaded name does not hold its file"));
            } else {
                QVERIFY2(read(currentPath(r)) == loadedContent(r),
                         qPrintable(where() + ": a row that failed to restore lost its file"));
            }
        }
    }

    void changeExtension() {
        lastCommand_ = "change extension";
        ui_.answerYes = rng_.bounded(5) != 0;
        clearStatuses();
        const QStringList exts{".txt", "txt", ".bak", "", ".", "/x", ".中文"};
        ChangeExtension(list_, ui_, fromUnicode(exts[int(rng_.bounded(exts.size()))]));
        followStaleRows();
    }

    void renameBehindOurBack() {
        lastCommand_ = "renamed behind our back";
        const QList<QByteArray> files = allFiles();
        if (files.isEmpty()) return;
        const QByteArray from = files[int(rng_.bounded(files.size()))];
        const QByteArray to = from.left(from.lastIndexOf('/') + 1) + "moved " + QByteArray::number(nextId_++);
        tampered_.insert(read(from));
        QCOMPARE(renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE), 0);
    }

    void deleteBehindOurBack() {
        lastCommand_ = "deleted behind our back";
        const QList<QByteArray> files = allFiles();
        if (files.isEmpty()) return;
        const QByteArray path = files[int(rng_.bounded(files.size()))];
        const QByteArray content = read(path);
        tampered_.insert(content);
        expected_.remove(content);
        QCOMPARE(unlink(path.constData()), 0);
    }

    // Folder "two" is moved away and a link to the impostor folder put in
    // its place for one batch: the batch's rows of folder "two" fail and the
    // impostor stays as it was.
    void batchInSwappedFolder() {
        const QByteArray two = folders_[1].chopped(1), moved = two + "-moved";
        QHash<QByteArray, QByteArray> impostorBefore;
        for (const QByteArray& name : entries(impostor_)) impostorBefore.insert(name, read(impostor_ + name));
        QCOMPARE(::rename(two.constData(), moved.constData()), 0);
        QCOMPARE(symlink(impostor_.constData(), two.constData()), 0);
        // The batch's own checks read through the folder texts, which lead
        // to the impostor now: here only the forecast's agreement is checked.
        lastCommand_ = "batch with folder two swapped";
        clearStatuses();
        const int which = int(rng_.bounded(3));
        if (which == 0) {
            test::markApplyProblems(list_);
            QList<int> marked;
            for (int r = 0; r < list_.count(); ++r)
                if (list_.row(r).applyProblem.has_value()) marked << r;
            ApplyNewNames(list_, ui_);
            QList<int> failed;
            for (int r = 0; r < list_.count(); ++r)
                if (test::cell(list_, r, ColStatus) == lit("失败")) failed << r;
            if (failed != marked) QFAIL(qPrintable(where() + ": the forecast does not agree with the apply"));
        } else if (which == 1) {
            RestoreLoadedNames(list_, ui_);
        } else {
            ChangeExtension(list_, ui_, ".bak");
        }
        QHash<QByteArray, QByteArray> impostorAfter;
        for (const QByteArray& name : entries(impostor_)) impostorAfter.insert(name, read(impostor_ + name));
        const Text twoText = *fromFileName(folders_[1]);
        static const Text done = lit("成功"), restored = lit("还原成功");
        bool renamedThere = false;
        for (int r = 0; r < list_.count(); ++r) {
            const Text& status = test::cell(list_, r, ColStatus);
            renamedThere |= test::cell(list_, r, ColFolder) == twoText && (status == done || status == restored);
        }
        QCOMPARE(unlink(two.constData()), 0);
        QCOMPARE(::rename(moved.constData(), two.constData()), 0);
        if (impostorAfter != impostorBefore) QFAIL(qPrintable(where() + ": the impostor folder changed"));
        if (renamedThere) QFAIL(qPrintable(where() + ": a row of the swapped folder reports success"));
    }

    // So that a status tells what the batch about to run did. The program
    // only writes this column.
    void clearStatuses() {
        for (int r = 0; r < list_.count(); ++r) list_.row(r).setCell(ColStatus, Text());
    }

    // A row whose file was moved or deleted behind the program's back names a
    // path that another row's file may take later; renaming from there, it
    // renames that file. The program cannot tell (across batches), so that
    // file counts as touched behind its back too.
    void followStaleRows() {
        static const Text done = lit("成功"), restored = lit("还原成功");
        for (int r = 0; r < list_.count(); ++r) {
            const Text& status = test::cell(list_, r, ColStatus);
            if ((status == done || status == restored) && tampered_.contains(loadedContent(r))) {
                const QByteArray taken = read(currentPath(r));
                if (!taken.isEmpty()) tampered_.insert(taken);
            }
        }
    }

    // ---- checks ----
    void checkNothingLost() {
        QSet<QByteArray> found;
        int count = 0;
        for (const QByteArray& path : allFiles()) {
            found.insert(read(path));
            ++count;
        }
        for (const QByteArray& folder : folders_) {
            found.insert(read(folder + "sub/inside.txt"));
            ++count;
        }
        if (found != expected_ || count != expected_.size())
            QFAIL(qPrintable(where() + QStringLiteral(": %1 files on disk, %2 expected; contents %3")
                                           .arg(count)
                                           .arg(expected_.size())
                                           .arg(found == expected_ ? "match" : "differ")));
    }

    QByteArray currentPath(int r) const {
        return toFileName(test::cell(list_, r, ColFolder) + test::cell(list_, r, ColCurrentName) +
                          test::cell(list_, r, ColExtension))
            .value_or(QByteArray());
    }

    // A row whose file no other row stood for since the load (a drop may take
    // a file twice, and a filter may then remove one of the two rows), and
    // which nobody moved or deleted behind the program's back: what it
    // reports must be true.
    bool ownsItsFile(int r) const {
        const QByteArray content = loadedContent(r);
        if (content.isEmpty() || tampered_.contains(content)) return false;
        if (sharedAtLoad_.contains(*toFileName(test::cell(list_, r, ColFolder) + test::cell(list_, r, ColLoadedName))))
            return false;
        int rows = 0;
        for (int i = 0; i < list_.count(); ++i) rows += loadedContent(i) == content ? 1 : 0;
        return rows == 1;
    }

    void checkSuccessfulRowsNameTheirFiles() {
        static const Text done = lit("成功"), restored = lit("还原成功");
        for (int r = 0; r < list_.count(); ++r) {
            const Text& status = test::cell(list_, r, ColStatus);
            if ((status != done && status != restored) || !ownsItsFile(r)) continue;
            if (read(currentPath(r)) != loadedContent(r))
                QFAIL(qPrintable(where() + QStringLiteral(": row %1 reports success but its path %2 "
                                                          "does not hold its file")
                                               .arg(r)
                                               .arg(QString::fromUtf8(currentPath(r)))));
        }
    }

    QRandomGenerator rng_;
    test::Folder root_;  // the folders, side by side
    QList<QByteArray> folders_;
    QByteArray impostor_;
    QSet<QByteArray> expected_;  // every file's content; each is unique
    QSet<QByteArray> tampered_;  // contents of files moved or deleted behind our back
    QHash<QByteArray, QByteArray> contentOf_;
    QSet<QByteArray> sharedAtLoad_;  // loaded paths that more than one row took
    FileListModel list_;
    test::RecordingUi ui_;
    int nextId_ = 0;
    int step_ = 0;
    QString lastCommand_;
};

}  // namespace

class TestNoLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void randomCommandSequences() {
        const int steps =
            qEnvironmentVariableIsSet("KELMORA_STEPS") ? qEnvironmentVariableIntValue("KELMORA_STEPS") : 10000;
        const quint32 firstSeed = qEnvironmentVariableIsSet("KELMORA_SEED")
                                      ? quint32(qEnvironmentVariable("KELMORA_SEED").toULong())
                                      : QRandomGenerator::global()->generate();
        // Runs of 500 steps on fresh folders, each with its own seed.
        const int perRun = 500;
        QMap<Text, int> seen;
        for (int done = 0, run = 0; done < steps; done += perRun, ++run) {
            const quint32 seed = firstSeed + quint32(run);
            Run world(seed);
            world.setUp();
            for (int s = 0; s < qMin(perRun, steps - done); ++s) {
                world.step(s);
                if (QTest::currentTestFailed()) {
                    world.dump();
                    qWarning("Replay with KELMORA_SEED=%u (failed at %s)", seed, qPrintable(world.where()));
                    return;
                }
            }
            for (auto i = world.statuses.cbegin(); i != world.statuses.cend(); ++i) seen[i.key()] += i.value();
        }
        QString summary;
        for (auto i = seen.cbegin(); i != seen.cend(); ++i)
            summary +=
                QStringLiteral(" %1=%2").arg(toUnicode(i.key()).isEmpty() ? "-" : toUnicode(i.key())).arg(i.value());
        qInfo("%d steps; statuses after batches:%s", steps, qPrintable(summary));
        // The run must have renamed and restored files for real, both ways.
        QVERIFY(seen.value(lit("成功")) > 0 && seen.value(lit("失败")) > 0);
        QVERIFY(seen.value(lit("还原成功")) > 0 && seen.value(lit("还原失败")) > 0);
    }
};

QTEST_GUILESS_MAIN(TestNoLoss)
#include "test_no_loss.moc"
