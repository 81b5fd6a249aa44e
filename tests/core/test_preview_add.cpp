// The add preview: prefix, suffix, after and before a marker.
#include <QSignalSpy>
#include <QtTest>

#include "ListCells.h"
#include "RecordingUi.h"
#include "preview_fixture.h"
#include "rules/AddPreview.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

// Registering AddMode lets eachModeReadsItsOwnBoxes fetch it from its data table.
Q_DECLARE_METATYPE(kelmora::AddMode)

namespace {

// A local mode list kept as int in the data tables, turned into AddMode by page().
enum Mode { Prefix, Suffix, AfterMarker, BeforeMarker };

// Builds a page for one mode. The marker and the addition go only into that mode's boxes.
AddPage page(Mode mode, const Text& marker, const Text& addition) {
    AddPage p;
    p.mode = mode == Prefix        ? AddMode::Prefix
             : mode == Suffix      ? AddMode::Suffix
             : mode == AfterMarker ? AddMode::AfterMarker
                                   : AddMode::BeforeMarker;
    // Every box holds something, so a mode reading the wrong box shows.
    p.prefixText = mode == Prefix ? addition : Text("P");
    // Each unused box gets its own letter, so the letter that shows up in a name tells which box a
    // mode read by mistake.
    p.suffixText = mode == Suffix ? addition : Text("S");
    p.afterMarkerText = mode == AfterMarker ? marker : Text("a");
    p.afterAddition = mode == AfterMarker ? addition : Text("A");
    p.beforeMarkerText = mode == BeforeMarker ? marker : Text("b");
    p.beforeAddition = mode == BeforeMarker ? addition : Text("B");
    return p;
}

}  // namespace

class TestAddPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void previewsOneName_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QByteArray>("addition");
        QTest::addColumn<QByteArray>("expected");
        // The lambda converts each string with lit() to the byte form the list cells hold, so a
        // Chinese name is compared as encoded bytes.
        auto row = [](const char* tag, Mode m, const char* name, const char* marker, const char* addition,
                      const char* expected) {
            QTest::newRow(tag) << int(m) << lit(name) << lit(marker) << lit(addition) << lit(expected);
        };
        row("prefix", Prefix, "photo", "", "IMG_", "IMG_photo");
        // The prefix is not trimmed: both blanks around 新 stay in the new name.
        row("prefix taken as typed", Prefix, "photo", "", " 新 ", " 新 photo");
        row("empty prefix copies", Prefix, "photo", "", "", "photo");
        row("suffix", Suffix, "photo", "", "_2024", "photo_2024");
        row("empty suffix copies", Suffix, "照片", "", "", "照片");
        row("suffix on an empty name", Suffix, "", "", "x", "x");
        // The addition goes right after the first match: "report_v" + "2023" + "1".
        row("after marker", AfterMarker, "report_v1", "_v", "2023", "report_v20231");
        row("before marker", BeforeMarker, "report_v1", "_v", "2023", "report2023_v1");
        row("after the first marker only", AfterMarker, "a_b_c", "_", "X", "a_Xb_c");
        row("before the first marker only", BeforeMarker, "a_b_c", "_", "X", "aX_b_c");
        // The marker is found regardless of case, and the matched text is written back as typed:
        // "ABC" becomes "abc", followed by the addition.
        row("marker rewritten as typed", AfterMarker, "Photo_ABC", "abc", "-x", "Photo_abc-x");
        row("marker rewritten as typed, before", BeforeMarker, "Photo_ABC", "abc", "-x", "Photo_-xabc");
        // Positions count characters, not bytes, so a Chinese name places the addition right after
        // "001".
        row("placed by character", AfterMarker, "照片001", "001", "新", "照片001新");
        row("Chinese marker", BeforeMarker, "第01集", "集", "-", "第01-集");
        row("marker at the start", AfterMarker, "abc", "a", "1", "a1bc");
        // An empty marker is found at the start in both modes, so the addition becomes a prefix.
        row("empty marker, after", AfterMarker, "holiday", "", "2024_", "2024_holiday");
        row("empty marker, before", BeforeMarker, "holiday", "", "2024_", "2024_holiday");
        // When the marker is missing, the preview cell is left alone, so the "old" set beforehand
        // stays.
        row("missing marker keeps the column", AfterMarker, "holiday", "x", "1", "old");
        row("empty name is passed over", AfterMarker, "", "", "1", "old");
        row("empty name is passed over, before", BeforeMarker, "", "", "1", "old");
        // The name ends in a double-byte character whose second byte only matches the marker once
        // case-folded. That does not count as a match, and "old" stays.
        QTest::newRow("byte-folded only, after") << int(AfterMarker) << (QByteArray("x") + kTrailUpper) << kTrailLower
                                                 << QByteArray("1") << QByteArray("old");
        QTest::newRow("byte-folded only, before") << int(BeforeMarker) << (QByteArray("x") + kTrailUpper) << kTrailLower
                                                  << QByteArray("1") << QByteArray("old");
        // Identical bytes do match, so the addition lands after the double-byte character.
        QTest::newRow("same double byte") << int(AfterMarker) << (QByteArray("x") + kTrailUpper) << kTrailUpper
                                          << QByteArray("1") << (QByteArray("x") + kTrailUpper + "1");
    }
    void previewsOneName() {
        QFETCH(int, mode);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, marker);
        QFETCH(QByteArray, addition);
        QFETCH(QByteArray, expected);
        FileListModel list;
        const int r = test::appendRow(list);
        test::setCell(list, r, ColCurrentName, name);
        // "old" is there beforehand so that a row the preview passes over can be told apart from
        // one it writes.
        test::setCell(list, r, ColNewName, "old");
        list.setChecked(r, true);
        RecordingUi ui;
        AddPreview(list, ui, page(Mode(mode), marker, addition));
        QCOMPARE(test::cell(list, r, ColNewName), expected);
        QCOMPARE(test::cell(list, r, ColCurrentName), name);
    }

    void writesCheckedRowsOnlyAndLogsNothing_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // Unchecked rows are not cleared: the second row keeps "old" and the fourth stays empty.
        // xyz is checked, so its "old" is replaced.
        QTest::newRow("prefix") << int(Prefix) << u({"+a-b", "old", "+xyz", ""});
        // xyz has no "-", so its "old" stays under after marker, like an unchecked row.
        QTest::newRow("after marker") << int(AfterMarker) << u({"a-+b", "old", "old", ""});
    }
    void writesCheckedRowsOnlyAndLogsNothing() {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        FileListModel list;
        fillList(list, {{"a-b"}, {"c-d", false, "old"}, {"xyz", true, "old"}, {"q-r", false}});
        RecordingUi ui;
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        AddPreview(list, ui, page(Mode(mode), "-", "+"));
        QCOMPARE(newNames(list), expected);
        QVERIFY(ui.log.isEmpty());
        QVERIFY(ui.messages.isEmpty());
        // All writes come in one dataChanged.
        QCOMPARE(changes.count(), 1);
        // The column width is 6 per byte of the longest cell plus 30: "+a-b" and "+xyz" have 4
        // bytes, giving 54. The untouched "old" cells count as well.
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 6 * 4 + 30}}));
    }

    void sizesTheColumnEvenWhenNoRowTakesPart() {
        FileListModel list;
        // Neither row matches the marker, yet the width is still set, here from the unchecked
        // "older": 6 * 5 + 30 = 60.
        fillList(list, {{"abc", false, "older"}, {"abc", true}});
        RecordingUi ui;
        AddPreview(list, ui, page(AfterMarker, "x", "1"));
        QCOMPARE(newNames(list), u({"older", ""}));
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 6 * 5 + 30}}));
    }

    // Every box of the page filled, so that a mode reading another mode's
    // box shows. Which radio button wins when several are checked is the
    // window's reading of the page (ui test_rule_pages).
    void eachModeReadsItsOwnBoxes_data() {
        QTest::addColumn<AddMode>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << AddMode::Prefix << "Pa-b";
        QTest::newRow("suffix") << AddMode::Suffix << "a-bS";
        QTest::newRow("after marker") << AddMode::AfterMarker << "a-Ab";
        QTest::newRow("before marker") << AddMode::BeforeMarker << "aB-b";
        // With no mode chosen the checked row gets an empty preview.
        QTest::newRow("none") << AddMode::None << "";
    }
    void eachModeReadsItsOwnBoxes() {
        QFETCH(AddMode, mode);
        QFETCH(QString, expected);
        // The fields are mode, prefix, suffix, after marker, after addition, before marker, before
        // addition. Only the "-" markers occur in the name "a-b".
        AddPage p{mode, "P", "S", "-", "A", "-", "B"};
        FileListModel list;
        fillList(list, {{"a-b"}});
        RecordingUi ui;
        AddPreview(list, ui, p);
        QCOMPARE(newNames(list), QStringList{expected});
    }
};

QTEST_GUILESS_MAIN(TestAddPreview)
#include "test_preview_add.moc"
