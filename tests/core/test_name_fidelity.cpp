// Names with characters a decoder may treat specially (a leading U+FEFF, the
// noncharacters) load, preview, rename and restore with their bytes intact,
// on real temporary folders; files that cannot be loaded are reported with
// their true reason.
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ListCells.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"
#include "rules/AddPreview.h"
#include "text/TextScript.h"

using namespace kelmora;
using kelmora::test::Folder;
using kelmora::test::Snapshot;

namespace {

// The UTF-8 bytes of U+FEFF, put at the front of names to check that no step strips it as a
// byte-order mark.
const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

class TestNameFidelity : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void loadPreviewRenameRestore_data() {
        QTest::addColumn<QByteArray>("name");  // UTF-8, as on disk
        QTest::addColumn<QByteArray>("base");  // UTF-8 of the base-name column
        QTest::newRow("leading U+FEFF") << kBom + "bom.txt" << kBom + "bom";
        QTest::newRow("U+FEFF alone") << kBom << kBom;
        QTest::newRow("two U+FEFF, chinese") << kBom + kBom + "中文.doc" << kBom + kBom + "中文";
        QTest::newRow("U+FEFF after a dot") << QByteArray(".") + kBom + "cfg" << QByteArray();
        // U+FFFE in UTF-8, kept at the front of the name.
        QTest::newRow("leading U+FFFE") << QByteArray(
                                               "\xEF\xBF\xBE"
                                               "x.txt")
                                        << QByteArray(
                                               "\xEF\xBF\xBE"
                                               "x");
        QTest::newRow("noncharacters") << QByteArray("\xEF\xB7\x90\xEF\xBF\xBF\xF4\x8F\xBF\xBF.bin")
                                       << QByteArray("\xEF\xB7\x90\xEF\xBF\xBF\xF4\x8F\xBF\xBF");
    }
    void loadPreviewRenameRestore() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, base);
        Folder dir;
        dir.add(name);
        dir.add("plain.txt");
        const Snapshot before = dir.snapshot();

        // Load: both files, no file left out.
        FileListModel list;
        test::RecordingUi ui;
        const LoadOutcome out = loadFolderCommand(list, ui, dir.pathOf(""));
        QCOMPARE(out.leftOut, 0);
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  2条\r\n")}));
        QCOMPARE(list.count(), 2);
        // The order in which the folder lists its files is not fixed, so the tested row is found
        // as the one that does not hold plain.txt.
        const int r = test::cell(list, 0, ColLoadedName) == "plain.txt" ? 1 : 0;
        QCOMPARE(toFileName(test::cell(list, r, ColLoadedName)), std::optional<QByteArray>(name));
        QCOMPARE(toFileName(test::cell(list, r, ColCurrentName)), std::optional<QByteArray>(base));
        // Folder, current name and extension put together must rebuild the exact path on disk, so
        // the split loses no byte.
        QCOMPARE(toFileName(test::cell(list, r, ColFolder) + test::cell(list, r, ColCurrentName) +
                            test::cell(list, r, ColExtension)),
                 std::optional<QByteArray>(dir.pathOf(name)));

        // A drop of the same file gives the same row.
        test::RecordingUi dropUi;
        FileListModel dropped;
        // A drop of the single path must give a row whose cells all match the row from the folder
        // load.
        QCOMPARE(LoadDropped(dropped, dropUi, {dir.pathOf(name)}).leftOut, 0);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(test::cells(dropped.row(0)), test::cells(list.row(r)));

        // Preview a prefix, apply, restore.
        AddPage add;
        add.prefixText = lit("新_");
        AddPreview(list, ui, add);
        // The prefix goes onto the base name only; the extension stays in its own column.
        QCOMPARE(toFileName(test::cell(list, r, ColNewName)), std::optional<QByteArray>("新_" + base));
        ApplyNewNames(list, ui);
        QCOMPARE(test::cell(list, r, ColStatus), lit("成功"));
        Snapshot renamed;
        // Both rows take part, so plain.txt gets the prefix too; the expected snapshot has every
        // name prefixed and every content unchanged.
        for (auto i = before.begin(); i != before.end(); ++i) renamed["新_" + i.key()] = i.value();
        QCOMPARE(dir.snapshot(), renamed);

        RestoreLoadedNames(list, ui);
        QCOMPARE(test::cell(list, r, ColStatus), lit("还原成功"));
        QCOMPARE(toFileName(test::cell(list, r, ColCurrentName)), std::optional<QByteArray>(base));
        // After the restore the folder must match the first snapshot, names and contents.
        QCOMPARE(dir.snapshot(), before);
    }

    // Names that are not valid UTF-8 and names in a folder whose path is not
    // are left out, each counted under its own reason.
    void leftOutFilesAreLoggedWithTheirReason() {
        Folder dir;
        dir.add("ok.txt");
        // 0xff cannot appear in UTF-8, so this name is invalid; 0xfe in the folder name below
        // makes every path under that folder invalid as well.
        dir.add("bad\xff.txt");
        dir.folder("sub\xfe");
        const QByteArray badFolder = dir.pathOf("sub\xfe/");
        for (const QByteArray& n : {QByteArray("a.txt"), kBom + "b.txt"}) {
            // The files are made with open directly because their folder's path is not valid
            // UTF-8; O_EXCL makes the call fail if a file is already there.
            const int fd = ::open((badFolder + n).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }

        FileListModel list;
        test::RecordingUi ui;
        const Text byName = lit("未载入 1 个文件：文件名不是有效的 UTF-8 编码\r\n");
        const Text byFolder = lit("未载入 2 个文件：所在文件夹的路径不是有效的 UTF-8 编码\r\n");
        const LoadOutcome out = LoadDropped(
            list, ui,
            {dir.pathOf("ok.txt"), dir.pathOf("bad\xff.txt"), badFolder + "a.txt", badFolder + kBom + "b.txt"});
        QCOMPARE(list.count(), 1);
        // Three files are left out, one for its name and two for their folder; the log gives the
        // count line and then one line per reason.
        QCOMPARE(out.leftOut, 3);
        QCOMPARE(out.leftOutByFolder, 2);
        QCOMPARE(ui.log, (QList<Text>{lit("载入文件  1条\r\n"), byName, byFolder}));

        test::RecordingUi folderUi;
        // Loading the bad folder itself loads nothing and counts both of its files under the
        // folder reason.
        QCOMPARE(loadFolderCommand(list, folderUi, badFolder).leftOutByFolder, 2);
        QCOMPARE(folderUi.log, (QList<Text>{lit("载入文件  0条\r\n"), byFolder}));
    }
};

QTEST_GUILESS_MAIN(TestNameFidelity)
#include "test_name_fidelity.moc"
