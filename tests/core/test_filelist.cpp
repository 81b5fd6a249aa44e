// The file list model, AutoSizeColumn and the selection commands.
#include <QSignalSpy>
#include <QtTest>

#include "RecordingUi.h"
#include "filelist/AutoSize.h"
#include "filelist/FileListModel.h"
#include "filelist/Selection.h"

using namespace kelmora;

namespace {

void fill(FileListModel& list, const QList<const char*>& names, int column = 0) {
    for (const char* n : names) list.setText(list.appendRow(), column, lit(n));
}

}  // namespace

class TestFileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRowIsEmptyAndUnchecked() {
        FileListModel list;
        const int r = list.appendRow();
        QCOMPARE(r, 0);
        for (int c = 0; c < ColumnCount; ++c) QCOMPARE(list.text(r, c), Text());
        QVERIFY(!list.isChecked(r));
        QCOMPARE(list.row(r).itemValue, 0);
    }

    void missingCellsReadAsEmpty() {
        FileListModel list;
        fill(list, {"a"});
        QCOMPARE(list.text(5, 0), Text());
        QCOMPARE(list.text(-1, 0), Text());
        QCOMPARE(list.text(0, 7), Text());
        list.setText(3, 0, "x");  // changes nothing
        QCOMPARE(list.count(), 1);
    }

    void deletingARowMovesTheRestUp() {
        FileListModel list;
        fill(list, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"});
        list.deleteRow(3);
        QCOMPARE(list.count(), 9);
        QCOMPARE(list.text(3, 0), Text("r4"));
        QCOMPARE(list.text(9, 0), Text());
        list.deleteRow(42);
        QCOMPARE(list.count(), 9);
    }

    void modelShowsCellsChecksAndAlignment() {
        FileListModel list;
        fill(list, {"中文名"});
        list.setText(0, ColNewName, lit("新"));
        QCOMPARE(list.data(list.index(0, 0)).toString(), QString::fromUtf8("中文名"));
        QCOMPARE(list.data(list.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(list.setData(list.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(list.isChecked(0));
        QCOMPARE(list.data(list.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(!(list.data(list.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter));
        QCOMPARE(list.headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("自动备份序号"));
    }

    void bulkCommandsSignalOnce() {
        FileListModel list;
        for (int i = 0; i < 1000; ++i) list.appendRow();
        QSignalSpy spy(&list, &QAbstractItemModel::dataChanged);
        SelectAll(list);
        InvertChecks(list);
        QCOMPARE(spy.count(), 2);
    }

    void autoSizeColumn_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("width");
        QTest::newRow("ascii") << QStringList{"a", "abc", ""} << 48;
        QTest::newRow("ten chinese characters are 20 bytes") << QStringList{"一二三四五六七八九十", "x"} << 150;
        QTest::newRow("all empty") << QStringList{"", ""} << 30;
    }
    void autoSizeColumn() {
        QFETCH(QStringList, texts);
        QFETCH(int, width);
        FileListModel list;
        for (const QString& t : texts) list.setText(list.appendRow(), 1, fromUnicode(t));
        test::RecordingUi ui;
        AutoSizeColumn(list, ui, 1);
        QCOMPARE(ui.widths[1], width);
    }

    void autoSizeFollowsTextsBothWaysAndLeavesEmptyListAlone() {
        FileListModel list;
        test::RecordingUi ui;
        AutoSizeColumn(list, ui, 0);
        QVERIFY(ui.widthCalls.isEmpty());
        fill(list, {"abcdefghij"});
        AutoSizeColumn(list, ui, 0);
        QCOMPARE(ui.widths[0], 90);
        list.setText(0, 0, "ab");
        AutoSizeColumn(list, ui, 0);
        QCOMPARE(ui.widths[0], 42);
    }

    void selectionCommands() {
        FileListModel list;
        SelectAll(list);
        InvertChecks(list);
        QVERIFY(ClearList(list));  // all harmless on an empty list
        fill(list, {"a", "b", "c", "d"});
        list.setChecked(1, true);
        InvertChecks(list);
        QCOMPARE(QList<bool>({list.isChecked(0), list.isChecked(1), list.isChecked(2), list.isChecked(3)}),
                 QList<bool>({true, false, true, true}));
        InvertChecks(list);
        QCOMPARE(QList<bool>({list.isChecked(0), list.isChecked(1), list.isChecked(2), list.isChecked(3)}),
                 QList<bool>({false, true, false, false}));
        SelectAll(list);
        for (int r = 0; r < 4; ++r) QVERIFY(list.isChecked(r));
        list.setBusy(true);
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
        const int gone = list.deleteRowsIf([](const FileRow& r) { return r.cells[0] == "b" || r.cells[0] == "c"; });
        QCOMPARE(gone, 2);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.text(1, 0), Text("d"));
        QVERIFY(list.isChecked(1));
    }

    void stableSortKeepsTiesInOrder() {
        FileListModel list;
        fill(list, {"b1", "a1", "b2", "a2"});
        list.stableSort([](const FileRow& x, const FileRow& y) { return x.cells[0][0] < y.cells[0][0]; });
        QCOMPARE(list.text(0, 0), Text("a1"));
        QCOMPARE(list.text(1, 0), Text("a2"));
        QCOMPARE(list.text(2, 0), Text("b1"));
        QCOMPARE(list.text(3, 0), Text("b2"));
    }
};

QTEST_GUILESS_MAIN(TestFileList)
#include "test_filelist.moc"
