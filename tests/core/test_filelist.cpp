// The file list model, AutoSizeColumn and the selection commands.
#include <QSignalSpy>
#include <QtTest>

#include "ListCells.h"
#include "RecordingUi.h"
#include "filelist/AutoSize.h"
#include "filelist/FileListModel.h"
#include "filelist/Selection.h"

using namespace kelmora;

namespace {

// Appends one row per name and writes that name into the given column of the new row, so the rows
// follow the order of `names`.
void fill(FileListModel& list, const QList<const char*>& names, int column = 0) {
    for (const char* n : names) test::setCell(list, test::appendRow(list), column, lit(n));
}

// Column 0 of every row, in order.
QList<Text> column0(const FileListModel& list) {
    QList<Text> out;
    // Reads through `test::cell` rather than the row store, so the list is compared as the model
    // reports it.
    for (int r = 0; r < list.count(); ++r) out << test::cell(list, r, 0);
    return out;
}

// Rows named "n<number>" in a store, for tests of many rows.
RowStore namedStore(int first, int count) {
    RowStore rows;
    // Each row gets only column 0 set, so `namedStore(3, 2)` yields rows "n3" and "n4"; the other
    // cells stay unset.
    for (int i = first; i < first + count; ++i) rows.emplace_back().setCell(0, "n" + Text::number(i));
    return rows;
}
QList<Text> names(int first, int count) {
    QList<Text> out;
    // Mirrors `namedStore` with the same `first` and `count`, giving the expected column 0 for
    // those rows.
    for (int i = first; i < first + count; ++i) out << "n" + Text::number(i);
    return out;
}

}  // namespace

// Each private slot is one QtTest case, and a slot ending in `_data` supplies the rows for the
// test of the same name.
class TestFileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRowIsEmptyAndUnchecked() {
        FileListModel list;
        const int r = test::appendRow(list);
        QCOMPARE(r, 0);
        // `ColumnCount` bounds the loop, so every column of a fresh row must read as a default
        // `Text`, not just column 0.
        for (int c = 0; c < ColumnCount; ++c) QCOMPARE(test::cell(list, r, c), Text());
        QVERIFY(!test::checked(list, r));
        QVERIFY(list.row(r).diskName.isEmpty());
    }

    // A row keeps its names in place up to 23 bytes and on the heap beyond:
    // every length, every byte (NUL and code page bytes too) must come back
    // the same through copies, moves and a cell set from another of its cells.
    void namesKeepTheirBytesAtEveryLength_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("one") << QByteArray("a");
        QTest::newRow("22") << QByteArray(22, 'b');
        QTest::newRow("23, the most kept in place") << QByteArray(23, 'c');
        QTest::newRow("24, the least on the heap") << QByteArray(24, 'd');
        // The explicit length 8 keeps the bytes after the embedded NUL, which the `const char*`
        // constructor alone would stop at.
        QTest::newRow("NUL and GB18030 bytes") << QByteArray("\xD6\xD0\0x\x94\x39\xFC\x36", 8);
        QTest::newRow("long") << QByteArray(1000, '\xB0');
    }
    void namesKeepTheirBytesAtEveryLength() {
        QFETCH(QByteArray, name);
        FileRow row;
        QVERIFY(row.cell(ColNewName).isNull());
        row.setCell(ColCurrentName, name);
        // The source is a cell of the same row, so the set must not lose the bytes it is reading
        // from.
        row.setCell(ColNewName, row.cell(ColCurrentName));
        row.setCell(ColLoadedName, QByteArray("x.txt"));
        row.setCell(ColLoadedName, row.cell(ColLoadedName));  // from itself
        row.diskName = FileName(name);
        const FileRow copy = row;
        FileRow moved = std::move(row);
        // Assigning into the moved-from `row` checks that it is still usable, and gives a third
        // row to compare.
        row = copy;  // a moved-from row takes new cells
        for (const FileRow* r : std::initializer_list<const FileRow*>{&copy, &moved, &row}) {
            QCOMPARE(r->cell(ColCurrentName).toByteArray(), name);
            QCOMPARE(r->cell(ColNewName).toByteArray(), name);
            QCOMPARE(r->cell(ColLoadedName).toByteArray(), QByteArray("x.txt"));
            // With the "empty" data row this is the point of the test: a cell set to zero bytes
            // must still differ from one never set.
            QVERIFY(!r->cell(ColCurrentName).isNull());
            // A system call takes the name as a C string: it must end there.
            QCOMPARE(r->diskName.bytes().toByteArray(), name);
            // The byte at index `name.size()` must be the terminator; for the 1000-byte name that
            // is index 1000 of the heap buffer.
            QCOMPARE(r->diskName.c_str()[name.size()], '\0');
        }
        moved.setCell(ColCurrentName, Text());
        // Setting an empty `Text` makes the cell null again, the same as on a fresh row.
        QVERIFY(moved.cell(ColCurrentName).isNull());
        // The copy still holds the name, so copies do not share cells with the row they came from.
        QCOMPARE(copy.cell(ColCurrentName).toByteArray(), name);
    }

    void missingCellsReadAsEmpty() {
        FileListModel list;
        fill(list, {"a"});
        // Rows 5 and -1 and column 7 are all outside a one-row list, and each reads as empty
        // `Text` rather than failing.
        QCOMPARE(test::cell(list, 5, 0), Text());
        QCOMPARE(test::cell(list, -1, 0), Text());
        QCOMPARE(test::cell(list, 0, 7), Text());
        // Row 3 does not exist, and the set must not grow the list to reach it.
        test::setCell(list, 3, 0, "x");  // changes nothing
        QCOMPARE(list.count(), 1);
    }

    void deletingARowMovesTheRestUp() {
        FileListModel list;
        fill(list, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"});
        test::deleteRow(list, 3);
        QCOMPARE(list.count(), 9);
        QCOMPARE(test::cell(list, 3, 0), Text("r4"));
        // After deleting row 3 of 10, "r4" moves to index 3 and index 9 is past the end; deleting
        // row 42 is ignored.
        QCOMPARE(test::cell(list, 9, 0), Text());
        test::deleteRow(list, 42);
        QCOMPARE(list.count(), 9);
    }

    void modelShowsCellsChecksAndAlignment() {
        FileListModel list;
        fill(list, {"中文名"});
        test::setCell(list, 0, ColNewName, lit("新"));
        QCOMPARE(list.data(list.index(0, 0)).toString(), QString::fromUtf8("中文名"));
        QCOMPARE(list.data(list.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Checking through `setData` with `CheckStateRole` must return true and reach the same
        // flag that `test::checked` reads.
        QVERIFY(list.setData(list.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(test::checked(list, 0));
        QCOMPARE(list.data(list.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(!(list.data(list.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter));
        QCOMPARE(list.headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("自动备份序号"));
    }

    void bulkCommandsSignalOnce() {
        FileListModel list;
        for (int i = 0; i < 1000; ++i) test::appendRow(list);
        QSignalSpy spy(&list, &QAbstractItemModel::dataChanged);
        // With 1000 rows, each bulk command must emit a single `dataChanged` for the whole range,
        // not one per row, hence two in all.
        SelectAll(list);
        InvertChecks(list);
        QCOMPARE(spy.count(), 2);
    }

    void autoSizeColumn_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("width");
        // The expected widths all fit 30 plus 6 per byte of the longest text: "abc" gives
        // 30+18=48, 20 bytes give 150, and all-empty leaves 30.
        QTest::newRow("ascii") << QStringList{"a", "abc", ""} << 48;
        QTest::newRow("ten chinese characters are 20 bytes") << QStringList{"一二三四五六七八九十", "x"} << 150;
        QTest::newRow("all empty") << QStringList{"", ""} << 30;
    }
    void autoSizeColumn() {
        QFETCH(QStringList, texts);
        QFETCH(int, width);
        FileListModel list;
        // Each text goes into column 1 of its own row, after `fromUnicode` turns it into bytes.
        for (const QString& t : texts) test::setCell(list, test::appendRow(list), 1, fromUnicode(t));
        test::RecordingUi ui;
        AutoSizeColumn(list, ui, 1);
        QCOMPARE(ui.widths[1], width);
    }

    void autoSizeFollowsTextsBothWaysAndLeavesEmptyListAlone() {
        FileListModel list;
        test::RecordingUi ui;
        AutoSizeColumn(list, ui, 0);
        // On an empty list no width is set at all, so the column keeps whatever width it had.
        QVERIFY(ui.widthCalls.isEmpty());
        fill(list, {"abcdefghij"});
        AutoSizeColumn(list, ui, 0);
        QCOMPARE(ui.widths[0], 90);
        test::setCell(list, 0, 0, "ab");
        AutoSizeColumn(list, ui, 0);
        // Shrinking from ten bytes (90) to two (30+12=42) shows the width follows the text down as
        // well as up.
        QCOMPARE(ui.widths[0], 42);
    }

    void selectionCommands() {
        FileListModel list;
        SelectAll(list);
        InvertChecks(list);
        QVERIFY(ClearList(list));  // all harmless on an empty list
        fill(list, {"a", "b", "c", "d"});
        list.setChecked(1, true);
        // Only row 1 is checked, so inverting gives true, false, true, true.
        InvertChecks(list);
        QCOMPARE(QList<bool>(
                     {test::checked(list, 0), test::checked(list, 1), test::checked(list, 2), test::checked(list, 3)}),
                 QList<bool>({true, false, true, true}));
        InvertChecks(list);
        QCOMPARE(QList<bool>(
                     {test::checked(list, 0), test::checked(list, 1), test::checked(list, 2), test::checked(list, 3)}),
                 QList<bool>({false, true, false, false}));
        SelectAll(list);
        for (int r = 0; r < 4; ++r) QVERIFY(test::checked(list, r));
        list.setBusy(true);
        // While busy, `ClearList` refuses and returns false, and all four rows stay.
        QVERIFY(!ClearList(list));
        QCOMPARE(list.count(), 4);
        list.setBusy(false);
        QVERIFY(ClearList(list));
        QCOMPARE(list.count(), 0);
    }

    void deleteRowsIfKeepsOrderAndChecks() {
        FileListModel list;
        fill(list, {"a", "b", "c", "d", "e"});
        list.setChecked(3, true);
        // "b" and "c" are removed, so `gone` counts two and the checked "d" moves from row 3 to
        // row 1 with its check.
        const int gone = list.deleteRowsIf([](const FileRow& r) { return r.cell(0) == "b" || r.cell(0) == "c"; });
        QCOMPARE(gone, 2);
        QCOMPARE(list.count(), 3);
        QCOMPARE(test::cell(list, 1, 0), Text("d"));
        QVERIFY(test::checked(list, 1));
    }

    void reorder_data() {
        // `order[r]` names the old row that ends up at `r`, and only a permutation of 0..count-1
        // is accepted.
        QTest::addColumn<std::vector<int>>("order");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same order") << std::vector<int>{0, 1, 2, 3, 4} << true;
        QTest::newRow("reversed") << std::vector<int>{4, 3, 2, 1, 0} << true;
        QTest::newRow("one cycle through all") << std::vector<int>{1, 2, 3, 4, 0} << true;
        QTest::newRow("two cycles") << std::vector<int>{2, 0, 1, 4, 3} << true;
        QTest::newRow("too short") << std::vector<int>{1, 0, 2, 3} << false;
        QTest::newRow("too long") << std::vector<int>{0, 1, 2, 3, 4, 5} << false;
        QTest::newRow("a row twice") << std::vector<int>{0, 1, 1, 3, 4} << false;
        QTest::newRow("a row that does not exist") << std::vector<int>{0, 1, 2, 3, 5} << false;
        // Wrong length, a repeated index, 5 in a five-row list and -1 must each be refused with
        // the list untouched.
        QTest::newRow("negative") << std::vector<int>{0, 1, 2, 3, -1} << false;
    }
    void reorder() {
        QFETCH(std::vector<int>, order);
        QFETCH(bool, accepted);
        FileListModel list;
        fill(list, {"a", "b", "c", "d", "e"});
        for (int r = 0; r < list.count(); ++r) {
            test::setCell(list, r, ColNewName, test::cell(list, r, 0) + "-new");
            // Odd rows are checked, so a wrong move of the check flags shows up as a parity
            // mismatch.
            list.setChecked(r, r % 2 == 1);
            list.row(r).diskName = FileName(test::cell(list, r, 0) + "-disk");
            // Every field differs per row, so each one must travel with its row.
            list.row(r).applyProblem = ApplyProblem(r);
        }
        QList<QPersistentModelIndex> kept;
        // The persistent indexes sit on column 1 to check that a reorder moves rows without
        // changing their column.
        for (int r = 0; r < list.count(); ++r) kept << QPersistentModelIndex(list.index(r, 1));
        QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);

        QCOMPARE(list.reorder(order), accepted);

        // One `layoutChanged` per accepted reorder and none for a refused one.
        QCOMPARE(layout.count(), accepted ? 1 : 0);
        for (int r = 0; r < list.count(); ++r) {
            // Where the row now at r was before.
            const int was = accepted ? order[size_t(r)] : r;
            const Text name(1, char('a' + was));
            QCOMPARE(test::cell(list, r, 0), name);
            QCOMPARE(test::cell(list, r, ColNewName), name + "-new");
            QCOMPARE(test::checked(list, r), was % 2 == 1);
            QCOMPARE(list.row(r).diskName.bytes(), name + "-disk");
            QCOMPARE(list.row(r).applyProblem, std::optional(ApplyProblem(was)));
            // For "one cycle through all", row 4 now holds what was row 0, so `kept[0].row()` must
            // be 4.
            QCOMPARE(kept[was].row(), r);
            QCOMPARE(kept[was].column(), 1);
        }
    }

    // Many rows, so that every operation meets rows in different blocks of the
    // store; the expected names are kept in a plain list beside it.
    void rowsAcrossBlocks() {
        // The sizes below are multiples of the block plus small offsets, so every append, delete
        // and reorder crosses block ends.
        const int block = int(RowStore::kBlockRows);
        FileListModel list;
        QList<Text> expected;
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

        // Built in a store with a full last block: taken over whole.
        list.appendRows(namedStore(0, 2 * block));
        expected << names(0, 2 * block);
        // A store after a full block, then a partial block followed by more rows.
        list.appendRows(namedStore(2 * block, block + 7));
        expected << names(2 * block, block + 7);
        list.appendRows(namedStore(3 * block + 7, block + 3));
        expected << names(3 * block + 7, block + 3);
        list.appendRows(namedStore(4 * block + 10, 5));
        expected << names(4 * block + 10, 5);
        test::setCell(list, test::appendRow(list), 0, "last");
        expected << "last";
        // Four `appendRows` calls and one `appendRow` give five `rowsInserted` signals, one per
        // call.
        QCOMPARE(inserted.count(), 5);
        QCOMPARE(inserted[1].value(1).toInt(), 2 * block);
        // The second append added `block + 7` rows starting at `2 * block`, so its last row is `3
        // * block + 6`.
        QCOMPARE(inserted[1].value(2).toInt(), 3 * block + 6);
        QCOMPARE(column0(list), expected);

        // Deleting at the first row, at both sides of a block's end and at the last row.
        for (const int at : {0, block - 1, block - 1, 2 * block, -1}) {
            // -1 stands for the last row, resolved from the current count; deleting `block - 1`
            // twice removes the row at a block's end, then the row that moved into it.
            const int r = at < 0 ? list.count() - 1 : at;
            test::deleteRow(list, r);
            expected.removeAt(r);
        }
        QCOMPARE(column0(list), expected);

        // Every third row, then all rows of the last block and a few before it.
        list.deleteRowsIf([](const FileRow& row) { return row.cell(0).toByteArray().mid(1).toInt() % 3 == 0; });
        expected.removeIf([](const Text& t) { return t.mid(1).toInt() % 3 == 0; });
        QCOMPARE(column0(list), expected);
        const int cut = 2 * block - 3;
        // The names are unique at this point, so a set of the tail names picks out exactly the
        // rows from `cut` on.
        const QSet<Text> tail(expected.begin() + cut, expected.end());
        list.deleteRowsIf([&](const FileRow& row) { return tail.contains(row.cell(0).toByteArray()); });
        expected.resize(cut);
        QCOMPARE(column0(list), expected);

        // Reversed, then the rows again after it.
        std::vector<int> reversed(size_t(list.count()));
        // For four rows this builds {3, 2, 1, 0}, so the old last row becomes row 0.
        for (size_t i = 0; i < reversed.size(); ++i) reversed[i] = int(reversed.size() - 1 - i);
        QVERIFY(list.reorder(reversed));
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(column0(list), expected);
        // These names repeat earlier ones, which is harmless because only the order of column 0 is
        // compared.
        list.appendRows(namedStore(0, block));
        expected << names(0, block);
        QCOMPARE(column0(list), expected);

        list.deleteAllRows();
        QCOMPARE(list.count(), 0);
        // Appending after `deleteAllRows` checks that the emptied store takes rows again from
        // index 0.
        list.appendRows(namedStore(0, 3));
        QCOMPARE(column0(list), names(0, 3));
    }
};

// Runs the test slots without a GUI application, which is enough because only the model and the
// recording UI are used.
QTEST_GUILESS_MAIN(TestFileList)
#include "test_filelist.moc"
