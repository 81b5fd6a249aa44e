// The numbering preview.
#include <QSignalSpy>
#include <QtTest>

#include "ListCells.h"
#include "RecordingUi.h"
#include "preview_fixture.h"
#include "rules/NumberingPreview.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// The log line the numbering preview writes for the number of rows it numbered.
Text logLine(int count) {
    return lit("排序文件名结束： 本次共执行操作 ") + QByteArray::number(count) +
           lit(" 条，请检测新文件名是否正确，如正确请点击【开始】按钮，执行修改操作！\r\n");
}

}  // namespace

class TestNumberingPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // A list of `rows` rows named photo, the first `checked` of them checked;
    // the column 1 of the checked row at `position` (1-based among checked rows).
    void numbersTheCheckedRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("pad");
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QString>("expected");
        // With 9 rows one digit is enough, so padding adds no zeros.
        QTest::newRow("9 rows, no zeros") << 9 << 9 << 5 << "1" << true << true << false << "5photo";
        // 12 rows need two digits, so 5 is padded to "05", and the separator goes between the
        // number and the name.
        QTest::newRow("12 rows, padded, hyphen") << 12 << 12 << 5 << "1" << true << true << true << "05-photo";
        // The width comes from all 12 rows, not the 3 checked ones, so the second checked row is
        // padded to "02".
        QTest::newRow("width from all rows") << 12 << 3 << 2 << "1" << true << false << true << "photo-02";
        // 150 rows need three digits. Counting from 0 gives the seventh row 6, written "006".
        QTest::newRow("150 rows from 0") << 150 << 150 << 7 << "0" << true << false << false << "photo006";
        // 95 + 9 = 104 is longer than the two-digit width and is kept whole.
        QTest::newRow("long numbers stay") << 12 << 12 << 10 << "95" << true << true << false << "104photo";
        QTest::newRow("95 to 99 unpadded") << 12 << 12 << 5 << "95" << true << true << false << "99photo";
        QTest::newRow("no padding asked") << 12 << 12 << 5 << "1" << false << true << false << "5photo";
        QTest::newRow("empty start is 0") << 3 << 3 << 1 << "" << false << true << false << "0photo";
        // A start that is no number reads as 0, so the second row gets 1. A start like "7x" is
        // read up to the letter as 7.
        QTest::newRow("start not a number") << 3 << 3 << 2 << "abc" << false << true << false << "1photo";
        QTest::newRow("start read up to a letter") << 3 << 3 << 2 << "7x" << false << true << false << "8photo";
        QTest::newRow("full-width start") << 3 << 3 << 1 << "１０" << false << false << true << "photo-10";
        QTest::newRow("negative start") << 3 << 3 << 1 << "-1" << false << true << true << "-1-photo";
        // 2147483647 + 2 is written as 2147483649, so the counter does not wrap at 32 bits.
        QTest::newRow("past 32 bits") << 3 << 3 << 3 << "2147483647" << false << true << false << "2147483649photo";
        QTest::newRow("100 rows pad to 3") << 100 << 100 << 1 << "1" << true << true << false << "001photo";
    }
    void numbersTheCheckedRows() {
        QFETCH(int, rows);
        QFETCH(int, checked);
        QFETCH(int, position);
        QFETCH(QString, start);
        QFETCH(bool, pad);
        QFETCH(bool, front);
        QFETCH(bool, separator);
        QFETCH(QString, expected);
        FileListModel list;
        // Rows are added one at a time, and the first `checked` of them are checked.
        for (int r = 0; r < rows; ++r) fillList(list, {{"photo", r < checked}});
        NumberingPage p;
        p.start = fromUnicode(start);
        p.pad = pad;
        p.place = front ? NumberPlace::Front : NumberPlace::Back;
        p.separator = separator;
        RecordingUi ui;
        NumberingPreview(list, ui, p);
        QCOMPARE(toUnicode(test::cell(list, position - 1, ColNewName)), expected);
        // The logged count is the number of checked rows, whatever the list size.
        QCOMPARE(ui.log, QList<Text>{logLine(checked)});
    }

    void uncheckedRowsUseNoNumberAndAreCleared() {
        FileListModel list;
        fillList(list, {{"a", true, "old"}, {"b", false, "old"}, {"c", true, "old"}});
        NumberingPage p;
        p.start = "1";
        RecordingUi ui;
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        NumberingPreview(list, ui, p);
        // The unchecked row is emptied and takes no number, so c gets 2. The width is 6 * 2 + 30
        // for the two-byte "1a".
        QCOMPARE(newNames(list), u({"1a", "", "2c"}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 6 * 2 + 30}}));
        QCOMPARE(ui.log, QList<Text>{logLine(2)});
    }

    void noCheckedRowLeavesEveryColumnEmpty() {
        FileListModel list;
        fillList(list, {{"a", false, "old"}, {"b", false, "old"}});
        RecordingUi ui;
        NumberingPreview(list, ui, NumberingPage());
        QCOMPARE(newNames(list), u({"", ""}));
        // With nothing checked every preview is still emptied, and the log reports 0.
        QCOMPARE(ui.log, QList<Text>{logLine(0)});
    }

    void eachClickStartsAgain() {
        FileListModel list;
        fillList(list, {{"a"}, {"b"}});
        NumberingPage p;
        p.start = "5";
        RecordingUi ui;
        NumberingPreview(list, ui, p);
        NumberingPreview(list, ui, p);
        // The second click starts again at 5 instead of carrying on from 7.
        QCOMPARE(newNames(list), u({"5a", "6b"}));
    }
};

QTEST_GUILESS_MAIN(TestNumberingPreview)
#include "test_preview_numbering.moc"
