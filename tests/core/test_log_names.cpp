// Names in log lines: control characters are shown as visible symbols, while
// the list and the file system keep the name's bytes.
#include <QtTest>

#include <unistd.h>

#include "ListCells.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"
#include "text/ControlPictures.h"

using namespace kelmora;
using namespace kelmora::test;

class TestLogNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlCharsShown_data() {
        QTest::addColumn<QByteArray>("text");  // UTF-8
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF") << QByteArray("a\nb") << QString::fromUtf8("a␊b");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QString::fromUtf8("a␍␊b");
        QTest::newRow("TAB") << QByteArray("\ta") << QString::fromUtf8("␉a");
        QTest::newRow("NUL, SOH, ESC, US") << QByteArray("\x00\x01\x1b\x1f", 4) << QString::fromUtf8("␀␁␛␟");
        QTest::newRow("DEL") << QByteArray("x\x7f") << QString::fromUtf8("x␡");
        QTest::newRow("between Chinese characters") << QByteArray("中\n文\r") << QString::fromUtf8("中␊文␍");
        QTest::newRow("space, printable ASCII and a four-byte character stay")
            << QByteArray("a b~😀") << QString::fromUtf8("a b~😀");
        QTest::newRow("a line of the program's own, imitated")
            << QByteArray("x.txt\r\n还原  还原成功 /etc/passwd")
            << QString::fromUtf8("x.txt␍␊还原  还原成功 /etc/passwd");
    }
    void controlCharsShown() {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        const Text program = fromUnicode(QString::fromUtf8(text));
        Text out;
        appendShown(out, program);
        QCOMPARE(toUnicode(out), shown);
        for (char c : out) QVERIFY(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }

    // A file whose name holds a LF (and one with a CR that is gone by the
    // time of the restore): each restore line is one line, the name's LF
    // shown as its symbol; the list and the disk keep the bytes.
    void restoreLinesOfNamesWithControlChars() {
        test::Folder dir;
        const QByteArray folder = dir.pathOf("");
        dir.file("a\nb.txt");
        dir.file("gone\r.txt");
        FileListModel list;
        RecordingUi ui;
        LoadFolder(list, ui, dir.path());
        QCOMPARE(list.count(), 2);
        QVERIFY(::unlink((folder + "gone\r.txt").constData()) == 0);

        ui.log.clear();
        RestoreLoadedNames(list, ui);
        // The rows come in the order the folder listed them.
        const Text f = *fromFileName(folder);
        Text expected;
        for (int r = 0; r < 2; ++r) {
            expected += test::cell(list, r, ColLoadedName) == "a\nb.txt"
                            ? lit("还原  还原成功 ") + f + lit("a␊b.txt\r\n")
                            : lit("还原  还原成失败 ") + f + lit("gone␍.txt\r\n");
        }
        expected += lit("还原结束： 2已经还原成初载入时状态！ \r\n其中 1 条失败：见列表第 3 列“状态”\r\n");
        QCOMPARE(toUnicode(ui.logText()), toUnicode(expected));
        QCOMPARE(ui.logText().count('\n'), 4);
        // The list keeps the names' bytes.
        QStringList current;
        for (int r = 0; r < 2; ++r) current << toUnicode(test::cell(list, r, ColCurrentName));
        current.sort();
        QCOMPARE(current, (QStringList{"a\nb", "gone\r"}));
        QVERIFY(dir.holds("a\nb.txt"));
    }
};

QTEST_GUILESS_MAIN(TestLogNames)
#include "test_log_names.moc"
