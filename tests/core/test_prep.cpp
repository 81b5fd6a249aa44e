// The extension filter and the sort by age.
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <vector>

#include "ListCells.h"
#include "RecordingUi.h"
#include "filelist/FileAge.h"
#include "filelist/FileListModel.h"
#include "prep/FilterByExtension.h"
#include "prep/SortByAge.h"
#include "text/ByteOps.h"

using namespace kelmora;

// Registering both enums as metatypes lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(kelmora::FilterRule)
Q_DECLARE_METATYPE(kelmora::AgeOrder)

namespace {

// One row per "base|extension|age" entry; every other row checked, and a
// preview in column 1 that must travel with its row.
void fill(FileListModel& list, const QStringList& rows) {
    // Each spec is split on '|' into base, extension and age; value() gives an empty string for a
    // missing part, so "README" becomes a row with an empty extension and an empty age, and
    // "a|.txt" one with an empty age.
    for (const QString& spec : rows) {
        const QStringList p = spec.split(u'|');
        const int r = test::appendRow(list);
        test::setCell(list, r, ColCurrentName, fromUnicode(p[0]));
        test::setCell(list, r, ColExtension, fromUnicode(p.value(1)));
        // The loaded name is the base followed by the extension, so "a|.txt" reads "a.txt", and
        // that is the name rows() reports.
        test::setCell(list, r, ColLoadedName, fromUnicode(p[0] + p.value(1)));
        test::setCell(list, r, ColAge, fromUnicode(p.value(2)));
        // The preview is "新" before the base name, which lets rows() tell whether column 1 still
        // sits beside the current name it was built from.
        test::setCell(list, r, ColNewName, fromUnicode(QString::fromUtf8("新") + p[0]));
        // Rows 0, 2, 4 and so on are checked, so in the filter list a.txt, c.doc and the dot file
        // carry "+".
        list.setChecked(r, r % 2 == 0);
    }
}

// The whole names in row order, each marked "+" when checked.
QStringList rows(const FileListModel& list) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r) {
        QString name = toUnicode(test::cell(list, r, ColLoadedName));
        // A preview that stayed behind when its row moved shows up in the name.
        if (toUnicode(test::cell(list, r, ColNewName)) !=
            QString::fromUtf8("新") + toUnicode(test::cell(list, r, ColCurrentName)))
            name += " (preview of another row)";
        // Putting the check mark into the string means a check mark that did not move with its row
        // also fails the comparison.
        out << (test::checked(list, r) ? "+" : "") + name;
    }
    return out;
}

}  // namespace

class TestPrep : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each case lists the text typed in the box, the rule chosen and the rows left afterwards,
    // written as rows() writes them.
    void filter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FilterRule>("rule");
        QTest::addColumn<QStringList>("remaining");
        // Rows: +a.txt, b.TXT, +c.doc, d.dat, +.txt (a dot file), README (no extension)
        using R = FilterRule;
        // Keep compares the extension without its dot and with case significant: ".txt" matches
        // for a.txt and the dot file, while b.TXT and the extensionless README go.
        QTest::newRow("keep txt") << "txt" << R::Keep << QStringList{"+a.txt", "+.txt"};
        QTest::newRow("keep: case counts") << "TXT" << R::Keep << QStringList{"b.TXT"};
        // README has no extension, so Remove never matches it and it stays.
        QTest::newRow("remove txt") << "txt" << R::Remove << QStringList{"b.TXT", "+c.doc", "d.dat", "README"};
        // The stored extension is ".txt", so a typed ".txt" matches no row: Keep empties the list
        // here and Remove in the next case drops nothing.
        QTest::newRow("keep with a dot typed") << ".txt" << R::Keep << QStringList{};
        QTest::newRow("remove with a dot typed")
            << ".txt" << R::Remove << QStringList{"+a.txt", "b.TXT", "+c.doc", "d.dat", "+.txt", "README"};
        // The trailing blank is compared as typed, so "txt " matches nothing and Remove leaves
        // every row.
        QTest::newRow("not trimmed") << "txt " << R::Remove
                                     << QStringList{"+a.txt", "b.TXT", "+c.doc", "d.dat", "+.txt", "README"};
        QTest::newRow("chinese extension") << "文本" << R::Keep << QStringList{};
        // With neither rule the list stays as it was, yet the call still returns true.
        QTest::newRow("neither rule") << "txt" << R::None
                                      << QStringList{"+a.txt", "b.TXT", "+c.doc", "d.dat", "+.txt", "README"};
    }
    void filter() {
        QFETCH(QString, typed);
        QFETCH(FilterRule, rule);
        QFETCH(QStringList, remaining);
        FileListModel list;
        fill(list, {"a|.txt", "b|.TXT", "c|.doc", "d|.dat", "|.txt", "README"});
        test::RecordingUi ui;
        // True means the filter ran. Refusal is tested in refusedWhileALoadRuns.
        QVERIFY(FilterByExtension(list, ui, fromUnicode(typed), rule));
        QCOMPARE(rows(list), remaining);
        // A second click with the same settings changes nothing.
        QVERIFY(FilterByExtension(list, ui, fromUnicode(typed), rule));
        QCOMPARE(rows(list), remaining);
        // A successful filter neither shows a message nor writes to the log.
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(ui.log.isEmpty());
    }

    void emptyExtensionIsAnsweredWithAMessage_data() {
        QTest::addColumn<FilterRule>("rule");
        QTest::newRow("keep") << FilterRule::Keep;
        QTest::newRow("remove") << FilterRule::Remove;
        QTest::newRow("neither") << FilterRule::None;
    }
    // An empty extension is refused before the rule is looked at: all three rules, including None,
    // give the same single message, and the list keeps both rows and their check marks.
    void emptyExtensionIsAnsweredWithAMessage() {
        QFETCH(FilterRule, rule);
        FileListModel list;
        fill(list, {"a|.txt", "README"});
        test::RecordingUi ui;
        FilterByExtension(list, ui, Text(), rule);
        // Each message is recorded as a pair of message text and title.
        QCOMPARE(ui.messages, (QList<QPair<Text, Text>>{{lit("请填写要过滤的文件扩展名！"), lit("信息：")}}));
        QCOMPARE(rows(list), (QStringList{"+a.txt", "README"}));
    }

    void sort_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<AgeOrder>("order");
        QTest::addColumn<QStringList>("sorted");
        // Created at 10:00, 11:00 and 12:00 and loaded at 13:00.
        const QStringList day = {"ten|.a|10800", "eleven|.b|7200", "noon|.c|3600"};
        // Ascending sorts by age from small to large, so noon (3600) comes first and ten (10800)
        // last. Each row's check mark moves with it.
        QTest::newRow("ascending: newest first")
            << day << AgeOrder::Ascending << QStringList{"+noon.c", "eleven.b", "+ten.a"};
        QTest::newRow("descending: oldest first")
            << day << AgeOrder::Descending << QStringList{"+ten.a", "eleven.b", "+noon.c"};
        // Ages as 64-bit integers, not as texts or 32-bit values; unreadable times are the oldest.
        const QStringList wide = {"big|.a|5000000000", "max|.b|9223372036854775807", "nine|.c|9", "neg|.d|-20",
                                  "ten|.e|10"};
        // 5000000000 needs more than 32 bits and must sort after 10. A text comparison would put
        // "10" before "9", which this order rules out. -20 sorts below everything.
        QTest::newRow("64-bit ascending")
            << wide << AgeOrder::Ascending << QStringList{"neg.d", "+nine.c", "+ten.e", "+big.a", "max.b"};
        QTest::newRow("64-bit descending")
            << wide << AgeOrder::Descending << QStringList{"max.b", "+big.a", "+ten.e", "+nine.c", "neg.d"};
        // Equal ages keep the order they had, in both directions.
        const QStringList ties = {"a|.x|5", "b|.x|1", "c|.x|5", "d|.x|1"};
        // Both age-1 rows keep their input order (b before d), then both age-5 rows (a before c);
        // the next case shows the same in descending order.
        QTest::newRow("ties ascending") << ties << AgeOrder::Ascending << QStringList{"b.x", "d.x", "+a.x", "+c.x"};
        QTest::newRow("ties descending") << ties << AgeOrder::Descending << QStringList{"+a.x", "+c.x", "b.x", "d.x"};
        // An age that is no number reads as 0; one beyond the 64-bit range
        // as the largest value, like an unreadable time; full-width digits,
        // leading blanks and a plus sign are read as numbers.
        const QStringList odd = {"word|.a|abc",
                                 "empty|.b|",
                                 "wide|.c|７",
                                 "max|.d|9223372036854775807",
                                 "over|.e|99999999999999999999",
                                 "zero|.f|0",
                                 "two|.g|2",
                                 "mixed|.h|5５",
                                 "blank|.i| +7"};
        // word, empty and zero all read as 0 and keep their input order. two reads as 2. The
        // full-width "７" and " +7" both read as 7, wide first. The mixed digits come above 7. The
        // out-of-range value ties with max and stays after it.
        QTest::newRow("odd ages ascending")
            << odd << AgeOrder::Ascending << QStringList{"+word.a",  "empty.b", "zero.f", "+two.g", "+wide.c",
                                                         "+blank.i", "mixed.h", "max.d",  "+over.e"};
        // Descending reverses the groups, but each tie keeps its input order: max before over,
        // wide before blank, and word, empty, zero last.
        QTest::newRow("odd ages descending")
            << odd << AgeOrder::Descending << QStringList{"max.d",  "+over.e", "mixed.h", "+wide.c", "+blank.i",
                                                          "+two.g", "+word.a", "empty.b", "zero.f"};
        QTest::newRow("one row") << QStringList{"a|.x|5"} << AgeOrder::Descending << QStringList{"+a.x"};
        // An empty list still sorts successfully and stays empty.
        QTest::newRow("empty list") << QStringList{} << AgeOrder::Ascending << QStringList{};
    }
    void sort() {
        QFETCH(QStringList, input);
        QFETCH(AgeOrder, order);
        QFETCH(QStringList, sorted);
        FileListModel list;
        fill(list, input);
        // Sorting by the column passed in, not a fixed column, reads ages from ColAge here.
        QVERIFY(SortByAge(list, ColAge, order));
        QCOMPARE(rows(list), sorted);
        // Sorting again the same way gives the same order.
        QVERIFY(SortByAge(list, ColAge, order));
        QCOMPARE(rows(list), sorted);
    }

    // More rows than one block of the list's storage holds, many of one age:
    // the order is the one a stable sort of the ages gives, every row keeps
    // its cells and check mark, persistent indexes follow, one layout change.
    void sortManyRows_data() {
        QTest::addColumn<AgeOrder>("order");
        QTest::newRow("ascending") << AgeOrder::Ascending;
        QTest::newRow("descending") << AgeOrder::Descending;
    }
    void sortManyRows() {
        QFETCH(AgeOrder, order);
        // Three full blocks plus 11 rows make the sort cross block boundaries and end in a partly
        // filled block.
        const int n = 3 * int(RowStore::kBlockRows) + 11;
        std::vector<qint64> ages(static_cast<size_t>(n));
        RowStore input;
        for (int i = 0; i < n; ++i) {
            FileRow& row = input.emplace_back();
            const bool unreadable = i % 97 == 0, notANumber = i % 89 == 0;
            // Every 97th row gets kUnreadableAge and every other 89th row gets 0. The rest get (i
            // * 7919) % 50, a value from 0 to 49, so each age is shared by many rows. Row 0 is
            // both; the unreadable test wins.
            ages[size_t(i)] = unreadable ? kUnreadableAge : notANumber ? 0 : (i * 7919) % 50;
            // A row meant to be no number stores "?" as its age text, which the sort must read as
            // 0, while the expected order uses the 0 directly.
            row.setCell(ColAge, notANumber && !unreadable ? Text("?") : ToText(ages[size_t(i)]));
            row.setCell(ColLoadedName, "r" + ToText(i));
            row.setCell(ColNewName, "new r" + ToText(i));
            row.checked = i % 3 == 0;
        }
        std::vector<int> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        // The expected order is the input indexes stable-sorted by their true ages, so rows of
        // equal age stay in input order, as SortByAge must keep them.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const qint64 x = ages[size_t(a)], y = ages[size_t(b)];
            return order == AgeOrder::Ascending ? x < y : x > y;
        });

        FileListModel list;
        // The rows are handed to the model in one move, so their cells start the same as when they
        // were built.
        list.appendRows(std::move(input));
        const QList<int> watched = {0, 1, 4096, 5000, n - 1};
        QList<QPersistentModelIndex> kept;
        // Persistent indexes are taken before sorting. The check at the end needs them to follow
        // their rows to the new positions.
        for (const int r : watched) kept << QPersistentModelIndex(list.index(r, 0));
        QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);
        QVERIFY(SortByAge(list, ColAge, order));
        // The whole reorder must announce itself as exactly one layoutChanged.
        QCOMPARE(layout.count(), 1);

        for (int r = 0; r < n; ++r) {
            // Row r must now hold every cell and the check mark of the input row the stable sort
            // put at position r.
            const int was = expected[size_t(r)];
            const bool same = test::cell(list, r, ColLoadedName) == "r" + ToText(was) &&
                              test::cell(list, r, ColNewName) == "new r" + ToText(was) &&
                              test::checked(list, r) == (was % 3 == 0);
            if (!same) {
                // The first mismatch stops the test and names the row, what it holds and what it
                // should hold, instead of dumping the whole list.
                QFAIL(qPrintable(QString("row %1 holds %2, expected r%3")
                                     .arg(r)
                                     .arg(toUnicode(test::cell(list, r, ColLoadedName)))
                                     .arg(was)));
            }
        }
        for (int k = 0; k < watched.size(); ++k) {
            // After the sort each persistent index must point at the row that now carries the same
            // loaded name it was taken on.
            const int r = kept[k].row();
            QCOMPARE(test::cell(list, r, ColLoadedName), "r" + ToText(watched[k]));
        }
    }

    void refusedWhileALoadRuns() {
        FileListModel list;
        fill(list, {"b|.txt|1", "a|.doc|2"});
        // While the list is busy both operations refuse and return false, and the rows keep their
        // order and check marks.
        list.setBusy(true);
        test::RecordingUi ui;
        QVERIFY(!FilterByExtension(list, ui, "txt", FilterRule::Keep));
        QVERIFY(!SortByAge(list, ColAge, AgeOrder::Descending));
        QCOMPARE(rows(list), (QStringList{"+b.txt", "a.doc"}));
    }
};

QTEST_GUILESS_MAIN(TestPrep)
#include "test_prep.moc"
