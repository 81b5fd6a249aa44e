// The delete preview in its five modes.
#include <QSignalSpy>
#include <QtTest>

#include "ListCells.h"
#include "RecordingUi.h"
#include "preview_fixture.h"
#include "rules/DeletePreview.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

// Registering DeleteMode lets eachModeReadsItsOwnBoxes fetch it from its data table.
Q_DECLARE_METATYPE(kelmora::DeleteMode)

namespace {

// Letters, Hanzi, Digits and Symbols all map to DeleteMode::Class and differ only in the one drop
// flag page() sets.
enum Mode { Range, RemoveText, AfterMarker, BeforeMarker, Letters, Hanzi, Digits, Symbols, None };

// The page with one radio button checked; a and b fill the boxes of that mode
// (range: 编辑框1 and 编辑框2; the others: their one box).
DeletePage page(Mode mode, const QString& a = {}, const QString& b = {}) {
    DeletePage p;
    switch (mode) {
    case Range:
        p.mode = DeleteMode::Range;
        p.rangeFirst = fromUnicode(a);
        p.rangeLast = fromUnicode(b);
        break;
    case RemoveText:
        p.mode = DeleteMode::RemoveText;
        p.textToRemove = fromUnicode(a);
        break;
    case AfterMarker:
        p.mode = DeleteMode::AfterMarker;
        p.afterMarkerText = fromUnicode(a);
        break;
    case BeforeMarker:
        p.mode = DeleteMode::BeforeMarker;
        p.beforeMarkerText = fromUnicode(a);
        break;
    case Letters:
        p.mode = DeleteMode::Class;
        p.drop.letters = true;
        break;
    case Hanzi:
        p.mode = DeleteMode::Class;
        p.drop.hanzi = true;
        break;
    case Digits:
        p.mode = DeleteMode::Class;
        p.drop.digits = true;
        break;
    case Symbols:
        p.mode = DeleteMode::Class;
        p.drop.symbols = true;
        break;
    case None: p.mode = DeleteMode::None; break;
    }
    return p;
}

// The closing part the range, remove-text and marker modes share in their log line.
const char* const kTail = " 条\r\n请检测新名称栏内名称是否正确！如正确请点击【开始】按钮执行修改操作\r\n";

// Builds the exact log line a mode writes for a given count. The class modes use their own head
// and tail. None gets an empty Text, because no log line is written for it.
Text logLine(Mode mode, int count) {
    QByteArray head;
    QByteArray tail = kTail;
    switch (mode) {
    case Range: head = "【浏览】  定位删除操作结束： 本次共执行操作 "; break;
    case RemoveText: head = "【浏览】 删除文件名中指定字符操作结束： 本次共执行操作 "; break;
    case AfterMarker: head = "【浏览】 删除后面字符操作结束： 本次共执行操作 "; break;
    case BeforeMarker: head = "【浏览】 删除前面字符操作结束： 本次共执行操作 "; break;
    case None: return Text();
    default:
        head = "【浏览】 删除名称中的指定类型字符结束： 本次共执行操作 ";
        tail = " 条\r\n请检查文件名是否符合要求，如符合请点击【开始】按钮 ，执行修改工作 。\r\n";
    }
    // The count goes in as plain decimal digits between head and tail.
    return lit(head + QByteArray::number(count) + tail);
}

}  // namespace

class TestDeletePreview : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void previewsOneName_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QByteArray>("name");      // GB18030 bytes
        QTest::addColumn<QByteArray>("expected");  // GB18030 bytes
        QTest::addColumn<bool>("counted");
        auto row = [](const char* tag, Mode m, const char* a, const char* b, const char* name, const char* expected,
                      bool counted = true) {
            QTest::newRow(tag) << int(m) << QString::fromUtf8(a) << QString::fromUtf8(b) << lit(name) << lit(expected)
                               << counted;
        };
        // Positions are 1-based and inclusive: 2 to 4 removes b, c and d from "abcdef".
        row("range 2-4", Range, "2", "4", "abcdef", "aef");
        // An end past the name is cut at the last character, so 5 to 10 removes just e and f.
        row("range past the end", Range, "5", "10", "abcdef", "abcd");
        row("range beyond the name", Range, "7", "9", "abcdef", "abcdef");
        row("range 1-1", Range, "1", "1", "abcdef", "bcdef");
        // The number of characters removed is last - first + 1, counted from the start: 0 to 2
        // removes three characters, "abc".
        row("range from 0 keeps its count", Range, "0", "2", "abcdef", "def");
        // Likewise -2 to 1 removes four characters, leaving "ef".
        row("range from below 0", Range, "-2", "1", "abcdef", "ef");
        // Empty boxes remove the first character, the same as 1 to 1.
        row("range with empty boxes", Range, "", "", "abcdef", "bcdef");
        row("range counts characters", Range, "2", "3", "中文名字", "中字");
        // Full-width digits are read as numbers: 2 to 3 removes b and c.
        row("range full-width digits", Range, "２", "３", "abcdef", "adef");
        row("range on an empty name", Range, "1", "2", "", "");
        // The widest span with 32-bit bounds removes the whole name without the count going wrong.
        row("range over the whole 32 bits", Range, "-2147483648", "2147483647", "abc", "");
        row("range to the top", Range, "2", "2147483647", "abc", "a");
        // Every occurrence is removed, not just the first.
        row("remove text", RemoveText, "-", "", "a-b-c", "abc");
        row("remove text is case significant", RemoveText, "A", "", "aA", "a");
        row("remove a Chinese text", RemoveText, "文", "", "中文文字", "中字");
        row("remove nothing copies", RemoveText, "", "", "a b", "a b");
        row("after marker", AfterMarker, "-", "", "abc-def", "abc");
        // Markers are found regardless of case, and everything from the marker on is dropped: "C-"
        // matches "c-" in "abc-def", leaving "ab".
        row("after marker ignores case", AfterMarker, "C-", "", "abc-def", "ab");
        row("after the first marker", AfterMarker, "-", "", "a-b-c", "a");
        row("after a Chinese marker", AfterMarker, "文", "", "中文名", "中");
        // A missing marker still overwrites the preview with an empty name, but the row is not
        // counted.
        row("after a missing marker", AfterMarker, "x", "", "abc", "", false);
        // An empty marker matches at position 0, so the whole name goes and the row counts. An
        // empty name, in the next case, does not count.
        row("after an empty marker", AfterMarker, "", "", "abc", "", true);
        row("after an empty marker, empty name", AfterMarker, "", "", "", "", false);
        row("before marker", BeforeMarker, "-", "", "abc-def", "def");
        // Before marker keeps only what follows the marker, found regardless of case.
        row("before marker ignores case", BeforeMarker, "c-", "", "ABC-def", "def");
        row("before the first marker", BeforeMarker, "-", "", "a-b-c", "b-c");
        // A marker at the very end leaves an empty name that still counts.
        row("before a marker at the end", BeforeMarker, "f", "", "abcdef", "");
        row("before a Chinese marker", BeforeMarker, "01", "", "第01集", "集");
        row("before a missing marker", BeforeMarker, "x", "", "abc", "", false);
        // An empty marker at position 0 removes nothing before it, so the name stays whole and
        // counts.
        row("before an empty marker", BeforeMarker, "", "", "abc", "abc", true);
        row("before an empty marker, empty name", BeforeMarker, "", "", "", "", false);
        row("letters", Letters, "", "", "track 01", " 01");
        row("digits", Digits, "", "", "track 01", "track ");
        row("hanzi", Hanzi, "", "", "第01集 abc", "01 abc");
        // Symbols mode removes '-' and the full-width brackets but keeps the space.
        row("symbols keep spaces", Symbols, "", "", "a-b c（1）", "ab c1");
        // Only 中 is removed. The full-width letter and 們 remain.
        row("hanzi leaves full-width forms", Hanzi, "", "", "中Ａ們", "Ａ們");
        // A marker found only when the second byte of a double-byte
        // character is folded: the row counts as one without the marker.
        QTest::newRow("after, byte-folded only") << int(AfterMarker) << toUnicode(kTrailLower) << QString()
                                                 << (QByteArray("x") + kTrailUpper) << QByteArray() << false;
        QTest::newRow("before, byte-folded only") << int(BeforeMarker) << toUnicode(kTrailLower) << QString()
                                                  << (QByteArray("x") + kTrailUpper) << QByteArray() << false;
        // Identical double-byte markers match, and only "x" before them remains.
        QTest::newRow("after, same double byte") << int(AfterMarker) << toUnicode(kTrailUpper) << QString()
                                                 << (QByteArray("x") + kTrailUpper) << QByteArray("x") << true;
    }
    void previewsOneName() {
        QFETCH(int, mode);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, expected);
        QFETCH(bool, counted);
        FileListModel list;
        const int r = test::appendRow(list);
        test::setCell(list, r, ColCurrentName, name);
        // "old" shows that every mode overwrites the checked row, even where the result is empty.
        test::setCell(list, r, ColNewName, "old");
        list.setChecked(r, true);
        RecordingUi ui;
        DeletePreview(list, ui, page(Mode(mode), a, b));
        QCOMPARE(test::cell(list, r, ColNewName), expected);
        // Each click writes exactly one log line, carrying the count of rows that took part.
        QCOMPARE(ui.log, QList<Text>{logLine(Mode(mode), counted ? 1 : 0)});
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(test::cell(list, r, ColCurrentName), name);
    }

    // Which rows are written and counted, the log line, the widths and the
    // announcements, per mode, on one list.
    void walksTheCheckedRows_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("counted");
        // Range 1 to 2 on the four rows: "ab-c-d" → "-c-d", xyz → "z", "-a" → "". The unchecked
        // row is emptied, not kept.
        QTest::newRow("range") << int(Range) << "1"
                               << "2" << u({"-c-d", "", "z", ""}) << 3;
        QTest::newRow("remove text") << int(RemoveText) << "-"
                                     << "" << u({"abcd", "", "xyz", "a"}) << 3;
        // xyz has no "-" and gives an empty, uncounted name. "-a" has its marker at the start and
        // gives an empty name that counts, so the count is 2.
        QTest::newRow("after marker") << int(AfterMarker) << "-"
                                      << "" << u({"ab", "", "", ""}) << 2;
        QTest::newRow("before marker") << int(BeforeMarker) << "-"
                                       << "" << u({"c-d", "", "", "a"}) << 2;
        // Removing letters leaves only the hyphens, and xyz becomes empty yet still counts.
        QTest::newRow("class") << int(Letters) << ""
                               << "" << u({"--", "", "", "-"}) << 3;
        // -1 marks that with no mode only the clearing happens, with no log line.
        QTest::newRow("no mode") << int(None) << ""
                                 << "" << u({"", "", "", ""}) << -1;
    }
    void walksTheCheckedRows() {
        QFETCH(int, mode);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QStringList, expected);
        QFETCH(int, counted);
        FileListModel list;
        fillList(list, {{"ab-c-d", true, "old"}, {"q-r", false, "old"}, {"xyz", true, "old"}, {"-a", true, "old"}});
        RecordingUi ui;
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        DeletePreview(list, ui, page(Mode(mode), a, b));
        QCOMPARE(newNames(list), expected);
        QCOMPARE(changes.count(), 1);
        // The longest expected name in bytes gives the width the second sizing call must use.
        int longest = 0;
        for (const QString& s : expected) longest = std::max<int>(longest, fromUnicode(s).size());
        if (counted < 0) {  // nothing more happens after the column is emptied
            QVERIFY(ui.log.isEmpty());
            QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 30}}));
        } else {
            QCOMPARE(ui.log, QList<Text>{logLine(Mode(mode), counted)});
            // The column is first sized to 30 after the clearing pass, then resized to 6 per byte
            // of the longest name plus 30.
            QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 30}, {1, 6 * longest + 30}}));
        }
    }

    void rangeTheWrongWayRoundIsRefused() {
        FileListModel list;
        fillList(list, {{"abcdef", true, "old"}, {"x", false, "old"}});
        RecordingUi ui;
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        // A first position after the last is refused with a message. By then the column has
        // already been cleared, which is why both names are empty and the width was set twice.
        DeletePreview(list, ui, page(Range, "3", "2"));
        QCOMPARE(ui.messages, (QList<QPair<Text, Text>>{{lit("开始或结束位置填写错误！"), lit("信息：")}}));
        QVERIFY(ui.log.isEmpty());
        QCOMPARE(newNames(list), u({"", ""}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 30}, {1, 30}}));
    }

    // Every box of the page filled, so that a mode reading another mode's
    // box shows. Which radio button wins when several are checked is the
    // window's reading of the page (ui test_rule_pages).
    void eachModeReadsItsOwnBoxes_data() {
        QTest::addColumn<DeleteMode>("mode");
        QTest::addColumn<QString>("expected");
        // With every box filled on "ab-c": range 1 to 1 → "b-c", remove "-" → "abc", after "-" →
        // "ab", before "-" → "c", letters dropped → "-".
        QTest::newRow("range") << DeleteMode::Range << "b-c";
        QTest::newRow("remove text") << DeleteMode::RemoveText << "abc";
        QTest::newRow("after marker") << DeleteMode::AfterMarker << "ab";
        QTest::newRow("before marker") << DeleteMode::BeforeMarker << "c";
        QTest::newRow("class") << DeleteMode::Class << "-";
    }
    void eachModeReadsItsOwnBoxes() {
        QFETCH(DeleteMode, mode);
        QFETCH(QString, expected);
        DeletePage p;
        p.mode = mode;
        p.rangeFirst = "1";
        p.rangeLast = "1";
        p.textToRemove = "-";
        p.afterMarkerText = "-";
        p.beforeMarkerText = "-";
        p.drop.letters = true;
        FileListModel list;
        fillList(list, {{"ab-c"}});
        RecordingUi ui;
        DeletePreview(list, ui, p);
        QCOMPARE(newNames(list), QStringList{expected});
    }

    void emptyListSizesNothing() {
        FileListModel list;
        RecordingUi ui;
        DeletePreview(list, ui, page(RemoveText, "x"));
        // An empty list still logs a count of 0, but no width is set.
        QCOMPARE(ui.log, QList<Text>{logLine(RemoveText, 0)});
        QVERIFY(ui.widthCalls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeletePreview)
#include "test_preview_delete.moc"
