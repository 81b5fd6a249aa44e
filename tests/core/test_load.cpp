// Loading a folder and loading dropped paths, on real temporary folders.
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "ListCells.h"
#include "ListColumns.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/Selection.h"
#include "prep/FilterByExtension.h"
#include "prep/SortByAge.h"
#include "text/ByteOps.h"

using namespace kelmora;
using kelmora::test::Folder;

namespace {

// Sorted so that tests can compare names from a folder listing without depending on the order the
// directory returns entries in; tests that care about drop order read the rows directly instead.
QStringList loadedNames(const FileListModel& list) {
    QStringList names = test::column(list, ColLoadedName);
    names.sort();
    return names;
}

// An empty list passes, because the loop never runs; tests that need rows check the count
// separately.
bool allChecked(const FileListModel& list) {
    for (int r = 0; r < list.count(); ++r)
        if (!test::checked(list, r)) return false;
    return true;
}

// Rows of an earlier load, with a preview and a status, that a new load must replace.
void fillEarlierLoad(FileListModel& list) {
    // Three stale rows are enough to show replacement: a test that expects N rows and empty
    // ColNewName and ColStatus fails if these survive or the new rows are appended after them.
    for (int i = 0; i < 3; ++i) {
        const int r = test::appendRow(list);
        test::setCell(list, r, ColCurrentName, "old");
        test::setCell(list, r, ColNewName, "preview");
        test::setCell(list, r, ColStatus, lit("成功"));
    }
}

// Logged after the count line when exactly one name was skipped because it is not valid UTF-8; the
// folder test and the drop test both expect this line once.
const Text kLeftOutLine = lit("未载入 1 个文件：文件名不是有效的 UTF-8 编码\r\n");

// Tries, from inside a running load, every command that deletes, reorders or
// loads rows; each must be refused.
class MeddlingUi : public test::RecordingUi {
public:
    // Must be set before any load runs, since keepResponsive dereferences it on every call.
    FileListModel* list = nullptr;
    // The folder that the nested folder load and drop aim at; the drop uses its a.txt.
    QByteArray folder;
    // Counts calls made while the list reported busy, so a test can prove the hook really ran
    // mid-load rather than after it.
    int busySeen = 0;
    // Sum of every nested command that went through; a refused command adds 0, so any total above
    // 0 means one slipped past the busy guard.
    int accepted = 0;

    // Each call tries all five commands while the load is running; the nested calls log into a
    // separate inner RecordingUi so they cannot add lines to the log the tests check.
    bool keepResponsive(qint64 done, qint64 total) override {
        if (list->isBusy()) ++busySeen;
        test::RecordingUi inner;
        accepted += ClearList(*list);
        accepted += FilterByExtension(*list, inner, "txt", FilterRule::Keep);
        accepted += SortByAge(*list, ColAge, AgeOrder::Descending);
        accepted += !loadFolderCommand(*list, inner, folder).refused;
        accepted += !LoadDropped(*list, inner, {folder + "/a.txt"}).refused;
        // Handing back to the base class keeps the recording and the cancelAfter behaviour of a
        // plain RecordingUi.
        return RecordingUi::keepResponsive(done, total);
    }
};

}  // namespace

// Each test builds its own Folder and FileListModel, so no rows carry over between tests; only the
// many-files folder is shared.
class TestLoad : public QObject {
    Q_OBJECT
    // A folder of more files than one block of the list's storage holds
    // (made once, for the tests that need it), and their names in order.
    std::unique_ptr<Folder> many_;
    QList<QByteArray> manyNames_;

    void makeManyFiles() {
        // Built on first use only, so all four manyFiles data rows reuse one folder instead of
        // creating thousands of files each time.
        if (many_) return;
        many_ = std::make_unique<Folder>();
        // Twice the block size plus 5 makes the rows fill two blocks and spill 5 rows into a
        // third.
        const int n = 2 * int(RowStore::kBlockRows) + 5;
        for (int i = 0; i < n; ++i) {
            // Odd i gives ".txt", even gives ".doc" (f0.doc, f1.txt, ...), so every extension is
            // exactly 4 bytes, which manyFiles relies on when it checks name.right(4).
            manyNames_ << "f" + QByteArray::number(i) + (i % 2 ? ".txt" : ".doc");
            many_->file(manyNames_.back());
        }
    }

private Q_SLOTS:
    // Each row gives the expected split at the last dot, with the dot kept in the extension:
    // ".gitignore" is all extension with an empty base, and "notes." keeps "." as its extension.
    void nameSplitRoundTrips_data() {
        QTest::addColumn<QByteArray>("name");  // UTF-8, as on disk
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::newRow("several dots") << QByteArray("report.final.doc") << "report.final"
                                      << ".doc";
        QTest::newRow("dot file") << QByteArray(".gitignore") << ""
                                  << ".gitignore";
        QTest::newRow("no dot") << QByteArray("README") << "README"
                                << "";
        QTest::newRow("trailing dot") << QByteArray("notes.") << "notes"
                                      << ".";
        QTest::newRow("chinese") << QByteArray("中文 名字.文本") << "中文 名字"
                                 << ".文本";
        QTest::newRow("emoji") << QByteArray("😀 笑.png") << "😀 笑"
                               << ".png";
    }
    void nameSplitRoundTrips() {
        QFETCH(QByteArray, name);
        QFETCH(QString, base);
        QFETCH(QString, extension);
        Folder dir;
        dir.file(name);
        FileListModel list;
        test::RecordingUi ui;
        // The outcome is ignored; only the single row's cells matter here.
        loadFolderCommand(list, ui, dir.path());

        QCOMPARE(list.count(), 1);
        QCOMPARE(toUnicode(test::cell(list, 0, ColCurrentName)), base);
        QCOMPARE(toUnicode(test::cell(list, 0, ColExtension)), extension);
        QCOMPARE(test::cell(list, 0, ColLoadedName), fromFileName(name).value());
        // The folder cell is the folder path as pathOf("") returns it, so appending the base and
        // extension rebuilds the full path below.
        QCOMPARE(test::cell(list, 0, ColFolder), fromFileName(dir.pathOf("")).value());
        // Folder + base + extension, and folder + loaded name, are the file's path again.
        const Text rowPath =
            test::cell(list, 0, ColFolder) + test::cell(list, 0, ColCurrentName) + test::cell(list, 0, ColExtension);
        QCOMPARE(toFileName(rowPath).value(), dir.pathOf(name));
        QCOMPARE(toFileName(test::cell(list, 0, ColFolder) + test::cell(list, 0, ColLoadedName)).value(),
                 dir.pathOf(name));
        // The file was just created, so its age cell must parse to a small non-negative number;
        // the raw cell is printed if the check fails.
        const qint64 age = ToInteger64(test::cell(list, 0, ColAge));
        QVERIFY2(age >= 0 && age <= 5, test::cell(list, 0, ColAge).constData());
    }

    void folderLoadTakesFilesAndPassesOverFolders() {
        Folder dir;
        dir.file("a.txt");
        dir.file(".hidden");
        dir.folder("sub");
        dir.folder("sub.d");
        dir.link("toSub", "sub");
        dir.link("toFile", "a.txt");
        dir.link("broken", "nowhere");
        dir.fifo("pipe");
        // These bytes fail UTF-8 decoding, so the loader skips the file and counts it in leftOut.
        dir.file("bad\xff\xfe.bin");  // not valid UTF-8: left out and counted
        dir.folder("badDir\xff");     // a folder: passed over, not counted
        // A link to the root is a link to a folder, so it is passed over like toSub.
        dir.link("toRoot", "/");

        FileListModel list;
        fillEarlierLoad(list);
        test::RecordingUi ui;
        const LoadOutcome out = loadFolderCommand(list, ui, dir.path());

        // The FIFO is loaded (and the load did not hang opening it).
        QCOMPARE(loadedNames(list), (QStringList{".hidden", "a.txt", "broken", "pipe", "toFile"}));
        // Only bad\xff\xfe.bin counts; badDir\xff is skipped as a folder before its name matters.
        QCOMPARE(out.leftOut, 1);
        QVERIFY(!out.cancelled);
        // Count line first, then the left-out line; a load that skips nothing logs only the count
        // line.
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  5条\r\n"), kLeftOutLine}));
        QVERIFY(allChecked(list));
        for (int r = 0; r < list.count(); ++r) {
            QCOMPARE(test::cell(list, r, ColNewName), Text());
            QCOMPARE(test::cell(list, r, ColStatus), Text());
            // Links are aged by the link itself; none is unreadable here.
            QVERIFY(ToInteger64(test::cell(list, r, ColAge)) < 10);
        }
        // Column 0 fitted to its longest base name ("broken", "toFile": 6 bytes).
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{0, 6 * 6 + 30}}));
        // One end call per load, even though the list was refilled from earlier rows.
        QCOMPARE(ui.endCalls, 1);
        QVERIFY(!list.isBusy());
    }

    // Both cases must clear the three earlier rows and log a count of 0.
    void emptyOrMissingFolderGivesEmptyList_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("only subfolders") << true;
        QTest::newRow("missing folder") << false;
    }
    void emptyOrMissingFolderGivesEmptyList() {
        QFETCH(bool, exists);
        Folder dir;
        dir.folder("one");
        dir.folder("two");
        FileListModel list;
        fillEarlierLoad(list);
        test::RecordingUi ui;
        loadFolderCommand(list, ui, exists ? dir.path() : dir.pathOf("missing"));
        QCOMPARE(list.count(), 0);
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  0条\r\n")}));
        // With no rows there is no column to fit, so no width call is made.
        QVERIFY(ui.widthCalls.isEmpty());
    }

    void folderTextEndsWithOneSlash_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("root") << QByteArray("/") << QByteArray("/");
        QTest::newRow("no slash") << QByteArray("/tmp/x") << QByteArray("/tmp/x/");
        QTest::newRow("slash") << QByteArray("/tmp/x/") << QByteArray("/tmp/x/");
        // An empty path stays empty, so it is never turned into "/".
        QTest::newRow("nothing picked") << QByteArray() << QByteArray();
    }
    void folderTextEndsWithOneSlash() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, folder);
        QCOMPARE(folderWithSlash(path), folder);
    }

    void rootFolderRowsHoldOneSlash() {
        FileListModel list;
        test::RecordingUi ui;
        // Calls LoadFolder directly, not loadFolderCommand; a root row's folder must be "/" and
        // never "//".
        LoadFolder(list, ui, "/");
        for (int r = 0; r < list.count(); ++r) QCOMPARE(test::cell(list, r, ColFolder), Text("/"));
        // An empty path lists nothing (it must not fall back to the root).
        LoadFolder(list, ui, QByteArray());
        // A count of 0 also shows that the root rows from the first call were removed.
        QCOMPARE(list.count(), 0);
    }

    void cancelKeepsTheRowsSoFar() {
        Folder dir;
        // 40 files with no extension; the cancel lands roughly halfway.
        for (int i = 0; i < 40; ++i) dir.file("f" + QByteArray::number(i));
        FileListModel list;
        test::RecordingUi ui;
        ui.cancelAfter = 20;
        const LoadOutcome out = loadFolderCommand(list, ui, dir.path());
        QVERIFY(out.cancelled);
        // With cancelAfter 20 a drop would keep 19 rows, but "." and ".." may use up to two of the
        // turns before the cancel, so 17 to 19 rows remain.
        QVERIFY2(list.count() >= 17 && list.count() <= 19, QByteArray::number(list.count()));
        QVERIFY(allChecked(list));
        // The count line reports the rows actually kept, not the 40 files in the folder.
        QCOMPARE(ui.log.value(0), lit("载入文件  ") + ToText(list.count()) + lit("条\r\n"));
        // The closing line says the load stopped, with the files loaded and those left.
        QCOMPARE(ui.log.value(1), lit("载入中途停止：列表中是停止前载入的 ") + ToText(list.count()) +
                                      lit(" 个文件，未载入 ") + ToText(40 - list.count()) + lit(" 个\r\n"));
        // Nothing else is logged: no left-out line, because every name is valid.
        QCOMPARE(ui.log.size(), 2);
        QCOMPARE(ui.endCalls, 1);
        QVERIFY(!list.isBusy());
    }

    // Rows made in place across several blocks: each row holds its own file,
    // drops keep their order, a cancel keeps the rows so far, and the list
    // hears of all of them at once.
    void manyFiles_data() {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("cancelAfter");
        const int block = int(RowStore::kBlockRows);
        QTest::newRow("folder") << false << -1;
        QTest::newRow("folder, cancelled in the second block") << false << block + 100;
        QTest::newRow("drop") << true << -1;
        QTest::newRow("drop, cancelled in the second block") << true << block + 100;
    }
    void manyFiles() {
        QFETCH(bool, drop);
        QFETCH(int, cancelAfter);
        makeManyFiles();
        FileListModel list;
        fillEarlierLoad(list);
        // The spy is attached after fillEarlierLoad, so it records only the inserts made by this
        // load.
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        test::RecordingUi ui;
        ui.cancelAfter = cancelAfter;
        LoadOutcome out;
        if (drop) {
            QList<QByteArray> paths;
            for (const QByteArray& name : manyNames_) paths << many_->pathOf(name);
            out = LoadDropped(list, ui, paths);
        } else {
            // A folder listing has no fixed order, so only the drop rows are checked against
            // manyNames_ by position.
            out = loadFolderCommand(list, ui, many_->path());
        }

        QCOMPARE(out.cancelled, cancelAfter >= 0);
        const int n = list.count();
        if (cancelAfter < 0) {
            QCOMPARE(n, manyNames_.size());
        } else if (drop) {
            // A cancelled drop keeps one row fewer than cancelAfter; for example, block + 100
            // leaves block + 99 rows.
            QCOMPARE(n, cancelAfter - 1);
        } else {
            // The folder's "." and ".." take a turn too.
            QVERIFY2(n >= cancelAfter - 3 && n <= cancelAfter - 1, QByteArray::number(n));
        }
        // One rowsInserted signal covering rows 0 to n - 1, however many blocks were filled; this
        // depends on n being at least 1 in every data row.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted[0].value(1).toInt(), 0);
        QCOMPARE(inserted[0].value(2).toInt(), n - 1);

        const Text folder = fromFileName(many_->pathOf("")).value();
        QSet<QByteArray> unseen(manyNames_.begin(), manyNames_.end());
        for (int r = 0; r < n; ++r) {
            const Text name = test::cell(list, r, ColLoadedName);
            // The base plus the extension must equal the loaded name, and the 4-byte extension
            // must be the name's last 4 bytes.
            const bool whole = test::cell(list, r, ColCurrentName) + test::cell(list, r, ColExtension) == name &&
                               test::cell(list, r, ColExtension) == name.right(4) &&
                               test::cell(list, r, ColFolder) == folder && test::checked(list, r) &&
                               ToInteger64(test::cell(list, r, ColAge)) < 60;
            // Each file once; a drop in the order of its paths.
            const bool inPlace = unseen.remove(name) && (!drop || name == manyNames_[r]);
            // The failure message names the row and file, so a bad row can be found without a
            // debugger.
            if (!whole || !inPlace) QFAIL(qPrintable("row " + QString::number(r) + ": " + name));
        }
    }

    void commandsAreRefusedWhileALoadRuns() {
        Folder dir;
        dir.file("a.txt");
        dir.file("b.doc");
        FileListModel list;
        MeddlingUi ui;
        ui.list = &list;
        ui.folder = dir.path();
        loadFolderCommand(list, ui, dir.path());
        // Two rows means none of the nested clears, filters, folder loads or drops changed the
        // list.
        QCOMPARE(list.count(), 2);
        QVERIFY(ui.busySeen > 0);
        QCOMPARE(ui.accepted, 0);

        ui.busySeen = 0;
        // The same checks apply to a drop; accepted is not reset, so any slip in either load
        // leaves it above 0.
        LoadDropped(list, ui, {dir.pathOf("a.txt"), dir.pathOf("b.doc")});
        QCOMPARE(list.count(), 2);
        QVERIFY(ui.busySeen > 0);
        QCOMPARE(ui.accepted, 0);
        // Once the load is over they work again.
        QVERIFY(!list.isBusy());
        // After the load the busy flag is clear, and ClearList is accepted again.
        QVERIFY(ClearList(list));
    }

    void dropOfFilesFromTwoFolders() {
        Folder one, two;
        one.file("x.txt");
        one.file("z");
        two.file("y.doc");
        one.folder("sub");
        one.link("toSub", "sub");
        FileListModel list;
        fillEarlierLoad(list);
        test::RecordingUi ui;
        // This drop mixes two folders, a folder, a link to a folder, a repeated file, a missing
        // file, a non-UTF-8 name, and the folder itself through pathOf("").
        const LoadOutcome out = LoadDropped(
            list, ui,
            {one.pathOf("x.txt"), two.pathOf("y.doc"), one.pathOf("sub"), one.pathOf("toSub"), one.pathOf("z"),
             one.pathOf("x.txt"), one.pathOf("gone.txt"), two.pathOf("bad\xff.txt"), one.pathOf("")});

        // In the order of the drop; folders and links to folders passed over;
        // the same file twice gives two rows; a path no longer there still loads.
        QCOMPARE(list.count(), 5);
        const Text f1 = fromFileName(one.pathOf("")).value();
        const Text f2 = fromFileName(two.pathOf("")).value();
        // Each expected row lists base, extension, loaded name and folder in drop order; a name
        // without a dot, such as "z", gets an empty extension.
        const QList<QList<Text>> expected = {{"x", ".txt", "x.txt", f1},
                                             {"y", ".doc", "y.doc", f2},
                                             {"z", "", "z", f1},
                                             {"x", ".txt", "x.txt", f1},
                                             {"gone", ".txt", "gone.txt", f1}};
        for (int r = 0; r < list.count(); ++r) {
            const QList<Text> row = {test::cell(list, r, ColCurrentName), test::cell(list, r, ColExtension),
                                     test::cell(list, r, ColLoadedName), test::cell(list, r, ColFolder)};
            QCOMPARE(row, expected[r]);
            QCOMPARE(test::cell(list, r, ColNewName), Text());
        }
        // Times that cannot be read sort as the oldest.
        QCOMPARE(ToInteger64(test::cell(list, 4, ColAge)), kUnreadableAge);
        QVERIFY(ToInteger64(test::cell(list, 0, ColAge)) < 10);
        QVERIFY(allChecked(list));
        // The missing file still loads; only the non-UTF-8 name is left out.
        QCOMPARE(out.leftOut, 1);
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  5条\r\n"), kLeftOutLine}));
        // The longest base name is "gone" (4 bytes), so the width is 4 * 6 + 30 = 54.
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{0, 4 * 6 + 30}}));
        QCOMPARE(ui.endCalls, 1);
    }

    void everyRowKeepsItsOwnExtensionAndAge() {
        // More kinds of extension than the loader keeps shared copies of, in turns.
        Folder dir;
        QList<QByteArray> paths;
        for (int i = 0; i < 60; ++i) {
            // i % 13 gives twelve extensions, .e1 to .e12, plus no extension whenever i is a
            // multiple of 13, repeating every 13 files.
            const QByteArray name = "f" + QByteArray::number(i) + (i % 13 ? ".e" + QByteArray::number(i % 13) : "");
            dir.file(name);
            paths << dir.pathOf(name);
        }
        // A path in a folder that does not exist, followed by a second drop of f1.e1 that is
        // loaded again.
        paths << "/no such folder/x.e1" << dir.pathOf("f1.e1");
        FileListModel list;
        test::RecordingUi ui;
        LoadDropped(list, ui, paths);
        QCOMPARE(list.count(), 62);
        for (int r = 0; r < 60; ++r) {
            // Drops keep their order, so row r holds file f<r>; r = 26, for example, has no
            // extension.
            QCOMPARE(test::cell(list, r, ColExtension), r % 13 ? ".e" + QByteArray::number(r % 13) : Text());
            QCOMPARE(test::cell(list, r, ColCurrentName), "f" + QByteArray::number(r));
            QVERIFY(ToInteger64(test::cell(list, r, ColAge)) < 10);
        }
        // Row 60 is the path in the missing folder; row 61, the repeated f1.e1, reads normally.
        QCOMPARE(ToInteger64(test::cell(list, 60, ColAge)), kUnreadableAge);
        QVERIFY(ToInteger64(test::cell(list, 61, ColAge)) < 10);
    }

    void dropOfOnlyFoldersEmptiesTheList() {
        Folder dir;
        dir.folder("a");
        dir.folder("b");
        dir.link("toA", "a");
        FileListModel list;
        fillEarlierLoad(list);
        test::RecordingUi ui;
        // Folders, a link to a folder and the root all produce no rows, yet the earlier rows are
        // still replaced.
        LoadDropped(list, ui, {dir.pathOf("a"), dir.pathOf("b"), dir.pathOf("toA"), "/"});
        QCOMPARE(list.count(), 0);
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  0条\r\n")}));
    }

    void cancelledDropKeepsTheRowsSoFar() {
        Folder dir;
        QList<QByteArray> paths;
        for (int i = 0; i < 10; ++i) {
            dir.file("f" + QByteArray::number(i));
            paths << dir.pathOf("f" + QByteArray::number(i));
        }
        FileListModel list;
        test::RecordingUi ui;
        // The fourth turn cancels, so f0 to f2 are kept and 7 of the 10 files are left unloaded.
        ui.cancelAfter = 4;
        QVERIFY(LoadDropped(list, ui, paths).cancelled);
        QCOMPARE(list.count(), 3);
        QCOMPARE(test::cell(list, 2, ColLoadedName), Text("f2"));
        QVERIFY(allChecked(list));
        QCOMPARE(ui.log.value(0), lit("载入文件  3条\r\n"));
        QCOMPARE(ui.log.value(1), lit("载入中途停止：列表中是停止前载入的 3 个文件，未载入 7 个\r\n"));
        QCOMPARE(ui.log.size(), 2);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLoad)
#include "test_load.moc"
