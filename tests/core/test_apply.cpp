// Applying new names, the one-click restore and the extension change, on real
// temporary folders. Every test checks the folder afterwards: the same files
// with the same bytes, nothing lost or duplicated.
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>

#include "CancelAtRename.h"
#include "Forecasts.h"
#include "ListCells.h"
#include "ListColumns.h"
#include "RecordingUi.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/RenamePlan.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Selection.h"
#include "rules/AddPreview.h"
#include "rules/DeletePreview.h"
#include "rules/NumberingPreview.h"
#include "rules/ReplacePreview.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// The line after a closing line when rows failed.
Text failedLine(int failed) {
    // Empty when no row failed, so a clean batch's closing text ends right after its count or
    // advice line; otherwise one extra line carrying the failed count.
    return failed ? lit("其中 ") + QByteArray::number(failed) + lit(" 条失败：见列表第 3 列“状态”\r\n") : Text();
}
// Shared by applyLog and applyStopped, so a finished batch and a stopped one both close with the
// same advice line.
const char* const kApplyAdvice =
    "请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，文件名将恢复为初载入是的状态！\r\n";
// Expected text of a finished ApplyNewNames: a blank line, the count of checked rows processed,
// the advice, then the failed line. In rowsPassedOver, applyLog(2, 1) means two checked rows were
// counted and one of them failed.
Text applyLog(int n, int failed = 0) {
    return lit("\r\n【最终】执行 结束  本次共执行命令 ") + QByteArray::number(n) + lit(" 条\r\n") + lit(kApplyAdvice) +
           failedLine(failed);
}
// Follows one restoreLine per row. n counts every row in the list, because the restore ignores
// check marks.
Text restoreEnd(int n, int failed = 0) {
    return lit("还原结束： ") + QByteArray::number(n) + lit("已经还原成初载入时状态！ \r\n") + failedLine(failed);
}
// ok picks the success or failure wording. The path is where the file sat when the restore began,
// as in restoreSwapAndChainFail, where the last row's line names c.txt although it restores to
// d.txt.
Text restoreLine(bool ok, const QByteArray& utf8Path) {
    return lit(ok ? "还原  还原成功 " : "还原  还原成失败 ") + *fromFileName(utf8Path) + "\r\n";
}
// Closing text of ChangeExtension. Unlike applyLog, it has no leading blank line and no advice
// line.
Text extensionLog(int n, int failed = 0) {
    return lit("【浏览】 更改文件名操作结束，本次共执行操作 ") + QByteArray::number(n) + lit(" 条\r\n") +
           failedLine(failed);
}
// The closing lines of batches stopped before their last row.
Text applyStopped(int done, int notDone) {
    // done is the number of rows processed before the stop and notDone the rest. In
    // cancelStopsTheBatch that is 2 and 3 of five rows.
    return lit("\r\n【最终】执行 中途停止  已执行命令 ") + QByteArray::number(done) + lit(" 条，未执行 ") +
           QByteArray::number(notDone) + lit(" 条\r\n") + lit(kApplyAdvice);
}
// Unlike the apply form, this form reminds that the rows not reached keep their current names.
Text restoreStopped(int done, int notDone) {
    return lit("还原中途停止： 已处理 ") + QByteArray::number(done) + lit(" 条，未处理 ") +
           QByteArray::number(notDone) + lit(" 条，未处理的文件仍是现在的名字！ \r\n");
}
// Same counts as applyStopped, in the extension change's wording and without the advice line.
Text extensionStopped(int done, int notDone) {
    return lit("【浏览】 更改文件名操作中途停止，已执行操作 ") + QByteArray::number(done) + lit(" 条，未执行 ") +
           QByteArray::number(notDone) + lit(" 条\r\n");
}

// Which rows the forecast marks as failing.
QList<bool> forecastOf(FileListModel& list) {
    // markApplyProblems fills applyProblem for each row. Reading has_value gives one flag per row,
    // in list order.
    test::markApplyProblems(list);
    QList<bool> marked;
    for (int r = 0; r < list.count(); ++r) marked << list.row(r).applyProblem.has_value();
    return marked;
}

// Expected folder: "name on disk=name it had at the start" for each file.
Snapshot expectedFolder(const QStringList& pairs) {
    // An entry without '=' falls back to the disk name through value(1, two[0]), so "b.txt" means
    // a b.txt still holding its own content.
    Snapshot files;
    for (const QString& p : pairs) {
        const QStringList two = p.split('=');
        // The content "content of <start name>" lets a snapshot comparison tell which original
        // file each name now holds, so a lost or duplicated file shows up.
        files[two[0].toUtf8()] = "content of " + two.value(1, two[0]).toUtf8();
    }
    return files;
}

// From inside a running batch, tries every command that changes the new
// names or the check marks the batch reads.
class MeddlingUi : public RecordingUi {
public:
    // Points at the list of the running batch; it must be set before the batch starts, since
    // keepResponsive dereferences it.
    FileListModel* list = nullptr;
    // The batch calls this between steps. Each call runs every preview command through a separate
    // RecordingUi, inverts and selects the check marks and unchecks one row, then answers as the
    // plain RecordingUi would.
    bool keepResponsive(qint64 done, qint64 total) override {
        RecordingUi inner;
        AddPage add;
        add.mode = AddMode::Prefix;
        add.prefixText = "X_";
        AddPreview(*list, inner, add);
        ReplacePage replace;
        ReplacePreview(*list, inner, replace);
        DeletePage del;
        del.mode = DeleteMode::RemoveText;
        DeletePreview(*list, inner, del);
        NumberingPreview(*list, inner, NumberingPage{});
        InvertChecks(*list);
        SelectAll(*list);
        // The row index is the count done so far, so successive calls uncheck successive rows.
        list->setData(list->index(int(done), 0), Qt::Unchecked, Qt::CheckStateRole);
        return RecordingUi::keepResponsive(done, total);
    }
};

}  // namespace

// Each slot builds real temporary folders with Folder and compares their snapshots before and
// after each command.
class TestApply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The names cover a Chinese name, no extension, two dots and a name that is all extension.
    // ".hidden" loads with an empty base, so the preview "p_" puts the prefix in front of the dot.
    void applyThenRestoreWholeList() {
        Folder f;
        const QList<QByteArray> names{"a.txt", "中文.doc", "noext", "two.dots.txt", ".hidden"};
        for (const auto& n : names) f.add(n);
        const Snapshot before = f.snapshot();
        FileListModel list;
        loadRows(list, f, names);
        preview(list, {"p_a", "p_中文", "p_noext", "p_two.dots", "p_"});
        RecordingUi ui;

        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), QStringList(5, "成功"));
        QCOMPARE(column(list, ColCurrentName), (QStringList{"p_a", "p_中文", "p_noext", "p_two.dots", "p_"}));
        QCOMPARE(column(list, ColNewName), QStringList(5, ""));
        QCOMPARE(column(list, ColExtension), (QStringList{".txt", ".doc", "", ".txt", ".hidden"}));
        QCOMPARE(f.snapshot(), expectedFolder({"p_a.txt=a.txt", "p_中文.doc=中文.doc", "p_noext=noext",
                                               "p_two.dots.txt=two.dots.txt", "p_.hidden=.hidden"}));
        QCOMPARE(ui.logText(), applyLog(5));
        // The longest current name, "p_two.dots", has 10 characters: 6 × 10 + 30 = 90.
        QCOMPARE(ui.widthCalls.value(0), qMakePair(0, 6 * 10 + 30));  // "p_two.dots"

        ui.log.clear();
        ui.widthCalls.clear();
        // A new name and an unchecked row are set before the restore, to show that it keeps the
        // new-name column and still restores every row.
        test::setCell(list, 1, ColNewName, "kept");
        list.setChecked(2, false);  // the restore ignores check marks
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), QStringList(5, "还原成功"));
        QCOMPARE(column(list, ColCurrentName), (QStringList{"a", "中文", "noext", "two.dots", ""}));
        QCOMPARE(column(list, ColExtension), (QStringList{".txt", ".doc", "", ".txt", ".hidden"}));
        QCOMPARE(test::cell(list, 1, ColNewName), Text("kept"));
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(ui.logText(), restoreLine(true, f.pathOf("p_a.txt")) + restoreLine(true, f.pathOf("p_中文.doc")) +
                                   restoreLine(true, f.pathOf("p_noext")) +
                                   restoreLine(true, f.pathOf("p_two.dots.txt")) +
                                   restoreLine(true, f.pathOf("p_.hidden")) + restoreEnd(5));
        // After the restore the longest name is "two.dots": 6 × 8 + 30 = 78.
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{0, 6 * 8 + 30}}));  // "two.dots"
    }

    // Rows whose files still carry their loaded names count as restored, yet the fake system sees
    // no renameat2, link or rename call at all.
    void restoreOfUntouchedRowsRenamesNothing() {
        Folder f;
        FakeSystem fake;
        f.add("a.txt");
        f.add("b");
        const Snapshot before = f.snapshot();
        FileListModel list;
        loadRows(list, f, {"a.txt", "b"});
        RecordingUi ui;
        RestoreLoadedNames(list, ui, fake);
        QCOMPARE(column(list, ColStatus), QStringList(2, "还原成功"));
        QCOMPARE(fake.renameat2Calls + fake.linkCalls + fake.renameCalls, 0);
        QCOMPARE(f.snapshot(), before);
    }

    // Rows are renamed in list order, each against the folder as it is at
    // that moment; nothing is compared beforehand.
    void applyOutcomes_data() {
        // Each row of data is one case: the files loaded into the list, the files only in the
        // folder, the previews per row, the expected status per row, and the folder afterwards in
        // expectedFolder's form.
        QTest::addColumn<QList<QByteArray>>("files");   // in the list, in this order
        QTest::addColumn<QList<QByteArray>>("others");  // in the folder only
        QTest::addColumn<QStringList>("previews");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("after");

        const QList<QByteArray> ab{"a.txt", "b.txt"};
        // Each rename meets the other file still in place, so neither moves. The chain row below
        // shows that a later row can then succeed where the earlier one could not.
        QTest::newRow("swap: both fail") << ab << QList<QByteArray>{} << QStringList{"b", "a"}
                                         << QStringList{"失败", "失败"} << QStringList{"a.txt", "b.txt"};
        QTest::newRow("chain: first fails, second moves on")
            << ab << QList<QByteArray>{} << QStringList{"b", "c"} << QStringList{"失败", "成功"}
            << QStringList{"a.txt", "c.txt=b.txt"};
        QTest::newRow("same new name: first wins")
            << ab << QList<QByteArray>{} << QStringList{"x", "x"} << QStringList{"成功", "失败"}
            << QStringList{"x.txt=a.txt", "b.txt"};
        QTest::newRow("target held by a file outside the list")
            << QList<QByteArray>{"a.txt"} << QList<QByteArray>{"t.txt"} << QStringList{"t"} << QStringList{"失败"}
            << QStringList{"a.txt", "t.txt"};
        // Renaming onto the own name and a change of letter case alone both count as success, not
        // as a target already taken.
        QTest::newRow("own name") << QList<QByteArray>{"a.txt"} << QList<QByteArray>{} << QStringList{"a"}
                                  << QStringList{"成功"} << QStringList{"a.txt"};
        QTest::newRow("case only") << QList<QByteArray>{"a.txt"} << QList<QByteArray>{} << QStringList{"A"}
                                   << QStringList{"成功"} << QStringList{"A.txt=a.txt"};

        const QList<QByteArray> n5{"n1", "n2", "n3", "n4", "n5"};
        QTest::newRow("slash, dot, dot dot, parent")
            << n5 << QList<QByteArray>{} << QStringList{"x/y", ".", "..", "../escaped", "ok"}
            << QStringList{"失败", "失败", "失败", "失败", "成功"} << QStringList{"n1", "n2", "n3", "n4", "ok=n5"};
        // 252 'a' + ".txt" is 256 bytes and fails, 251 'b' + ".txt" is 255 and succeeds, and 84 ×
        // 中 is 252 UTF-8 bytes + 4 = 256 and fails.
        QTest::newRow("too long for the file system")
            << QList<QByteArray>{"a.txt", "b.txt", "c.txt"} << QList<QByteArray>{}
            << QStringList{QString(252, 'a'), QString(251, 'b'), QString(84, QChar(0x4E2D))}
            << QStringList{"失败", "成功", "失败"} << QStringList{"a.txt", QString(251, 'b') + ".txt=b.txt", "c.txt"};
    }

    void applyOutcomes() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QList<QByteArray>, others);
        QFETCH(QStringList, previews);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, after);

        Folder f;
        for (const auto& n : files + others) f.add(n);
        FileListModel list;
        loadRows(list, f, files);
        preview(list, previews);
        // Taken before the apply: a failed row must still show its loaded base afterwards.
        const QStringList loadedBases = column(list, ColCurrentName);
        RecordingUi ui;

        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), statuses);
        for (int r = 0; r < list.count(); ++r) {
            // A successful row takes its preview as its current name and clears the new name; a
            // failed row keeps both cells as they were.
            const bool ok = statuses[r] == "成功";
            QCOMPARE(column(list, ColCurrentName)[r], ok ? previews[r] : loadedBases[r]);
            QCOMPARE(column(list, ColNewName)[r], ok ? QString() : previews[r]);
        }
        QCOMPARE(f.snapshot(), expectedFolder(after));
        // The log counts every loaded row as processed, plus one failed line when any status is a
        // failure.
        QCOMPARE(ui.logText(), applyLog(files.size(), int(statuses.count("失败"))));
    }

    // Rows from two folders, one after the other, and a folder without its
    // closing '/', which would glue the name onto the folder's own name.
    void rowsOfSeveralFolders() {
        // List rows: 0 is one/a.txt, 1 is two/a.txt, 2 is two/b.txt and 3 is one/a.txt again. Row
        // 3 gets the folder one + "sub" without its separator.
        Folder one, two;
        one.add("a.txt");
        one.add("suba.txt");  // what "<one>/sub" glued onto "a.txt" would address
        two.add("a.txt");
        two.add("b.txt");
        FileListModel list;
        loadRows(list, one, {"a.txt"});
        loadRows(list, two, {"a.txt", "b.txt"});
        loadRows(list, one, {"a.txt"});
        test::setCell(list, 3, ColFolder, *fromFileName(one.pathOf("sub")));
        preview(list, {"x", "y", "z", "w"});
        const RenamePlan plan = planApply(list);
        QCOMPARE(int(plan.steps.size()), 4);
        const PlanFolder& second = plan.folders[size_t(plan.steps[1].folder)];
        QVERIFY(second.path);
        // Joining the plan's folder path and the target gives the file's full path, so the stored
        // folder path carries its own separator.
        QCOMPARE(second.path->bytes().toByteArray() + plan.steps[1].to.bytes().toByteArray(), two.pathOf("y.txt"));
        // The folder without its closing '/' gets no path in the plan, so row 3 fails and
        // suba.txt, which a glued path would address, stays as it was.
        QVERIFY(!plan.folders[size_t(plan.steps[3].folder)].path);
        RecordingUi ui;

        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "成功", "成功", "失败"}));
        QCOMPARE(one.snapshot(), expectedFolder({"x.txt=a.txt", "suba.txt"}));
        QCOMPARE(two.snapshot(), expectedFolder({"y.txt=a.txt", "z.txt=b.txt"}));
    }

    // A plan keeps its names one after the other in blocks of a fixed size:
    // names of up to 255 bytes, many of them, must each come back whole,
    // ending in the NUL byte a system call reads up to, across the blocks.
    void aLargePlanKeepsEveryNameWhole() {
        // A base is 80 × 中 (240 bytes) + '_' + up to four digits, 245 bytes at most. With ".txt"
        // and the leading 新 (3 bytes) a target reaches 252, still under 255.
        FileListModel list;
        const int rows = 6000;  // about 3 MB of names
        for (int r = 0; r < rows; ++r) {
            const int row = test::appendRow(list);
            const QString base = QString(80, QChar(0x4E2D)) + '_' + QString::number(r);  // 中…_r: 240+ bytes in UTF-8
            test::setCell(list, row, ColCurrentName, fromUnicode(base));
            test::setCell(list, row, ColExtension, ".txt");
            test::setCell(list, row, ColFolder, "/nowhere/");
            if (r % 7 != 0) test::setCell(list, row, ColNewName, fromUnicode(QChar(0x65B0) + base));  // 新…
            // Only even rows set diskName, and the expected source name is the same either way, so
            // both ways of naming the source are checked.
            if (r % 2 == 0) list.row(row).diskName = FileName((base + ".txt").toUtf8());
            list.setChecked(row, true);
        }
        const RenamePlan plan = planApply(list);
        QCOMPARE(int(plan.steps.size()), rows);
        for (const PlanStep& step : plan.steps) {
            const QString base = QString(80, QChar(0x4E2D)) + '_' + QString::number(step.row);
            const QByteArrayView from = step.from.bytes(), to = step.to.bytes();
            // Every seventh row, starting at row 0, has no new name: its step carries NoNewName
            // and empty names instead of being left out of the plan.
            if (step.row % 7 == 0) {
                QCOMPARE(step.problem, std::optional(ApplyProblem::NoNewName));
                QVERIFY(from.isEmpty() && to.isEmpty());
                continue;
            }
            QVERIFY(!step.problem);
            QCOMPARE(from.toByteArray(), (base + ".txt").toUtf8());
            QCOMPARE(to.toByteArray(), (QChar(0x65B0) + base + ".txt").toUtf8());
            // A view's size excludes the terminator, so the byte right after each name must be NUL
            // for a system call to read it whole.
            QCOMPARE(from.data()[from.size()], '\0');
            QCOMPARE(to.data()[to.size()], '\0');
        }
    }

    // a.txt is deleted after loading: its rename and its restore both fail, while b.txt goes to
    // y.txt and back. The failed restore line still names a.txt.
    void fileRemovedBehindTheProgramsBack() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"x", "y"});
        QVERIFY(::unlink(f.pathOf("a.txt").constData()) == 0);
        RecordingUi ui;

        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"失败", "成功"}));
        QCOMPARE(ui.logText(), applyLog(2, 1));

        ui.log.clear();
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原失败", "还原成功"}));
        QCOMPARE(ui.logText(),
                 restoreLine(false, f.pathOf("a.txt")) + restoreLine(true, f.pathOf("y.txt")) + restoreEnd(2, 1));
        QCOMPARE(f.snapshot(), expectedFolder({"b.txt"}));
    }

    // b.txt is moved away behind the program's back; an earlier row of the
    // same batch then renames its file onto b.txt. The row of b.txt must not
    // rename that file, whose row it is not: in each batch it fails.
    void staleRowLeavesAnotherRowsFileAlone() {
        // Once b.txt is gone, row 0 may take that name. Row 1 must then fail rather than rename
        // row 0's file, and the forecast flags only row 1.
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"b", "c"});
        QVERIFY(::rename(f.pathOf("b.txt").constData(), f.pathOf("moved").constData()) == 0);
        QCOMPARE(forecastOf(list), (QList<bool>{false, true}));
        RecordingUi ui;
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "失败"}));
        QCOMPARE(f.snapshot(), expectedFolder({"b.txt=a.txt", "moved=b.txt"}));

        // The extension change moves a.txt's file on to b.doc, the restore
        // back to a.txt; each time the stale row names that path then.
        test::setCell(list, 1, ColCurrentName, "b.doc");
        // Row 1 is pointed at b.doc, where the extension change is about to put row 0's file;
        // further down, a.txt is where the restore puts it.
        test::setCell(list, 1, ColExtension, "");
        ChangeExtension(list, ui, ".doc");
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "失败"}));
        QCOMPARE(f.snapshot(), expectedFolder({"b.doc=a.txt", "moved=b.txt"}));
        test::setCell(list, 1, ColCurrentName, "a");
        test::setCell(list, 1, ColExtension, ".txt");
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原成功", "还原失败"}));
        QCOMPARE(f.snapshot(), expectedFolder({"a.txt", "moved=b.txt"}));
    }

    // Rows are restored in list order: rows 0 and 1 each find their loaded name held by the
    // other's file. Row 2 finds c.txt held by row 3's file, which moves away to d.txt only
    // afterwards.
    void restoreSwapAndChainFail() {
        Folder f;
        for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) f.add(n);
        FileListModel list;
        loadRows(list, f, {"a.txt", "b.txt", "c.txt", "d.txt"});
        // a and b swapped names; c took the name e, then d took the name c,
        // so c's loaded name is held by the file of the row after it.
        const auto mv = [&](const char* from, const char* to) {
            QCOMPARE(::rename(f.pathOf(from).constData(), f.pathOf(to).constData()), 0);
        };
        mv("a.txt", "t.txt"), mv("b.txt", "a.txt"), mv("t.txt", "b.txt");
        mv("c.txt", "e.txt"), mv("d.txt", "c.txt");
        for (const auto& [r, name] : {std::pair{0, "b"}, {1, "a"}, {2, "e"}, {3, "c"}})
            test::setCell(list, r, ColCurrentName, name);
        const Snapshot before = f.snapshot();
        RecordingUi ui;

        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原失败", "还原失败", "还原失败", "还原成功"}));
        QCOMPARE(column(list, ColCurrentName), (QStringList{"b", "a", "e", "d"}));
        // Whatever failed, no file lost or duplicated its content.
        QVERIFY(sameContents(before, f.snapshot()));
        QCOMPARE(f.snapshot(), expectedFolder({"b.txt=a.txt", "a.txt=b.txt", "e.txt=c.txt", "d.txt"}));
        QCOMPARE(ui.logText(), restoreLine(false, f.pathOf("b.txt")) + restoreLine(false, f.pathOf("a.txt")) +
                                   restoreLine(false, f.pathOf("e.txt")) + restoreLine(true, f.pathOf("c.txt")) +
                                   restoreEnd(4, 3));
    }

    // Row 1 is checked with no preview and a status set beforehand; it is still counted and marked
    // as failed. Row 2 has a preview but is unchecked, so it keeps its preview and an empty
    // status.
    void rowsPassedOver() {
        Folder f;
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) f.add(n);
        FileListModel list;
        loadRows(list, f, {"a.txt", "b.txt", "c.txt"});
        test::setCell(list, 0, ColNewName, "x");
        test::setCell(list, 1, ColStatus, lit("成功"));  // checked, no preview: not renamed, yet counted
        test::setCell(list, 2, ColNewName, "z");
        list.setChecked(2, false);  // a preview, but unchecked
        RecordingUi ui;

        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "失败", ""}));
        QCOMPARE(column(list, ColNewName), (QStringList{"", "", "z"}));
        QCOMPARE(ui.logText(), applyLog(2, 1));
        QCOMPARE(f.snapshot(), expectedFolder({"x.txt=a.txt", "b.txt", "c.txt"}));

        // A second press without a new preview renames nothing at all, and
        // counts both checked rows as failed.
        ui.log.clear();
        ApplyNewNames(list, ui);
        // Row 0's preview was cleared by the first successful rename, so now both checked rows
        // lack a new name.
        QCOMPARE(column(list, ColStatus), (QStringList{"失败", "失败", ""}));
        QCOMPARE(ui.logText(), applyLog(2, 2));
        QCOMPARE(f.snapshot(), expectedFolder({"x.txt=a.txt", "b.txt", "c.txt"}));
    }

    // A folder the user may not write to, whose rename the system refuses with
    // EACCES. Root may write anywhere, so the refusal comes from the fake
    // system calls; test_rename has the same folder for real.
    void refusedByTheSystem() {
        // Row 1 is unchecked and its file renamed to c.txt outside the program. The apply and the
        // extension change therefore each count only row 0, and the fake refuses that rename.
        Folder f;
        FakeSystem fake;
        f.add("a.txt");
        f.add("b.txt");
        FileListModel list;
        loadRows(list, f, {"a.txt", "b.txt"});
        QCOMPARE(::rename(f.pathOf("b.txt").constData(), f.pathOf("c.txt").constData()), 0);
        test::setCell(list, 1, ColCurrentName, "c");
        list.setChecked(1, false);
        preview(list, {"x", "y"});
        const Snapshot before = f.snapshot();
        fake.renameat2Error = EACCES;
        RecordingUi ui;

        ApplyNewNames(list, ui, fake);
        QCOMPARE(column(list, ColStatus), (QStringList{"失败", ""}));
        ChangeExtension(list, ui, ".new", fake);
        QCOMPARE(column(list, ColStatus), (QStringList{"失败", ""}));
        QCOMPARE(column(list, ColExtension), (QStringList{".txt", ".txt"}));
        RestoreLoadedNames(list, ui, fake);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原成功", "还原失败"}));  // a.txt is untouched
        QCOMPARE(column(list, ColCurrentName), (QStringList{"a", "c"}));
        QCOMPARE(ui.logText(), applyLog(1, 1) + extensionLog(1, 1) + restoreLine(true, f.pathOf("a.txt")) +
                                   restoreLine(false, f.pathOf("c.txt")) + restoreEnd(2, 1));
        // After the refusal no other way of renaming is tried: no link and no plain rename.
        QCOMPARE(fake.linkCalls + fake.renameCalls, 0);
        QCOMPARE(f.snapshot(), before);
    }

    // The extension is appended exactly as given, so "txt" without a dot yields "atxt". "taken"
    // fails because a.bak already exists in the folder.
    void extensionChange_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("with a dot") << ".txt"
                                    << "成功"
                                    << "a.txt";
        QTest::newRow("without a dot") << "txt"
                                       << "成功"
                                       << "atxt";
        QTest::newRow("chinese") << ".文本"
                                 << "成功"
                                 << "a.文本";
        QTest::newRow("slash") << "/../x"
                               << "失败"
                               << "a.doc";
        QTest::newRow("taken") << ".bak"
                               << "失败"
                               << "a.doc";
    }

    // Only row 0 is checked. The confirmation question is asked first, and row 1 keeps its status,
    // extension and file throughout.
    void extensionChange() {
        QFETCH(QString, extension);
        QFETCH(QString, status);
        QFETCH(QString, onDisk);
        const bool ok = status == "成功";
        Folder f;
        for (const char* n : {"a.doc", "a.bak", "b.doc"}) f.add(n);
        FileListModel list;
        loadRows(list, f, {"a.doc", "b.doc"});
        list.setChecked(1, false);
        RecordingUi ui;

        ChangeExtension(list, ui, fromUnicode(extension));
        QCOMPARE(
            ui.messages,
            (QList<QPair<Text, Text>>{{lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！"), lit("提示：")}}));
        QCOMPARE(column(list, ColStatus), (QStringList{status, ""}));
        QCOMPARE(column(list, ColExtension), (QStringList{ok ? extension : ".doc", ".doc"}));
        QCOMPARE(column(list, ColCurrentName), (QStringList{"a", "b"}));
        QCOMPARE(ui.logText(), extensionLog(1, ok ? 0 : 1));
        // Unlike the apply and the restore, the extension change asks for no column width.
        QVERIFY(ui.widthCalls.isEmpty());
        QCOMPARE(f.snapshot(), expectedFolder({onDisk + "=a.doc", "a.bak", "b.doc"}));
        if (!ok) return;

        // A later apply keeps the new extension; a restore brings the old one back.
        test::setCell(list, 0, ColNewName, "n");
        ApplyNewNames(list, ui);
        QCOMPARE(f.snapshot(), expectedFolder({"n" + extension + "=a.doc", "a.bak", "b.doc"}));
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原成功", "还原成功"}));
        QCOMPARE(column(list, ColExtension), (QStringList{".doc", ".doc"}));
        QCOMPARE(column(list, ColCurrentName), (QStringList{"a", "b"}));
        QCOMPARE(f.snapshot(), expectedFolder({"a.doc", "a.bak", "b.doc"}));
    }

    // An empty extension gets a configuration message instead of the question, and a "no" answer
    // stops the change. Either way nothing is logged and the folder is untouched.
    void extensionChangeRefused_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<Text>("message");
        QTest::addColumn<Text>("title");
        QTest::newRow("empty") << "" << true << lit("扩展名信息配置错误！") << lit("信息：");
        QTest::newRow("no") << ".txt" << false << lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！")
                            << lit("提示：");
    }

    void extensionChangeRefused() {
        QFETCH(QString, extension);
        QFETCH(bool, answerYes);
        QFETCH(Text, message);
        QFETCH(Text, title);
        Folder f;
        f.add("a.doc");
        const Snapshot before = f.snapshot();
        FileListModel list;
        loadRows(list, f, {"a.doc"});
        RecordingUi ui;
        ui.answerYes = answerYes;

        ChangeExtension(list, ui, fromUnicode(extension));
        QCOMPARE(ui.messages, (QList<QPair<Text, Text>>{{message, title}}));
        QVERIFY(ui.log.isEmpty());
        QCOMPARE(column(list, ColStatus), QStringList{""});
        QCOMPARE(column(list, ColExtension), QStringList{".doc"});
        QCOMPARE(f.snapshot(), before);
    }

    // A long list's plan is made with the window handling its events; a
    // cancel then renames nothing at all.
    void cancelWhileThePlanIsMadeRenamesNothing() {
        // 5000 rows make the planning long enough to call keepResponsive. With cancelAfter = 1 the
        // cancel arrives before any rename, so the log reports 0 done and 5000 not done.
        Folder f;
        QList<QByteArray> names;
        QStringList newNames;
        for (int i = 0; i < 5000; ++i) {
            names << "f" + QByteArray::number(i);
            newNames << QStringLiteral("g%1").arg(i);
        }
        for (const auto& n : names) f.add(n);
        FileListModel list;
        loadRows(list, f, names);
        preview(list, newNames);
        const Snapshot before = f.snapshot();
        RecordingUi ui;
        ui.cancelAfter = 1;

        ApplyNewNames(list, ui);
        QVERIFY(ui.responsiveCalls >= 1);
        QCOMPARE(test::cell(list, 0, ColStatus), Text());
        QCOMPARE(test::cell(list, 0, ColNewName), lit("g0"));
        // Stopped before its first rename: every checked row is left.
        QCOMPARE(ui.logText(), applyStopped(0, 5000));
        // The batch's end is signalled exactly once, also when it stops early.
        QCOMPARE(ui.endCalls, 1);
        QCOMPARE(f.snapshot(), before);
    }

    // A cancel stops after the rename under way; the rows not reached keep
    // their cells and the log counts the rows processed.
    void cancelStopsTheBatch() {
        // CancelAtRename(1) cancels during the second rename; that rename still completes, so B1
        // exists and rows 2 to 4 stay as they were.
        Folder f;
        const QList<QByteArray> names{"a", "b", "c", "d", "e"};
        for (const auto& n : names) f.add(n);
        FileListModel list;
        loadRows(list, f, names);
        preview(list, {"A1", "B1", "C1", "D1", "E1"});
        CancellingUi ui;
        CancelAtRename whileSecond(1);
        ui.cancel = &whileSecond;

        ApplyNewNames(list, ui, whileSecond);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "成功", "", "", ""}));
        QCOMPARE(column(list, ColNewName), (QStringList{"", "", "C1", "D1", "E1"}));
        QCOMPARE(ui.logText(), applyStopped(2, 3));
        QCOMPARE(ui.endCalls, 1);
        QCOMPARE(f.snapshot(), expectedFolder({"A1=a", "B1=b", "c", "d", "e"}));

        ui.log.clear();
        CancelAtRename whileFirst(0);
        ui.cancel = &whileFirst;
        // The restore is stopped during row 0's rename: row 0 goes back to a, and row 1 keeps its
        // earlier success status because it was never reached. The count of 1 done and 4 not done
        // covers all five rows.
        RestoreLoadedNames(list, ui, whileFirst);
        QCOMPARE(column(list, ColStatus), (QStringList{"还原成功", "成功", "", "", ""}));
        QCOMPARE(ui.logText(), restoreLine(true, f.pathOf("A1")) + restoreStopped(1, 4));
        QCOMPARE(ui.endCalls, 2);
        QCOMPARE(f.snapshot(), expectedFolder({"a", "B1=b", "c", "d", "e"}));

        ui.log.clear();
        CancelAtRename whileFirstAgain(0);
        ui.cancel = &whileFirstAgain;
        ChangeExtension(list, ui, ".new", whileFirstAgain);
        // The loaded names have no extension, so the rows not reached show an empty extension
        // column, and only row 0 becomes a.new.
        QCOMPARE(column(list, ColExtension), (QStringList{".new", "", "", "", ""}));
        QCOMPARE(ui.logText(), extensionStopped(1, 4));
        QCOMPARE(f.snapshot(), expectedFolder({"a.new=a", "B1=b", "c", "d", "e"}));
        // A stopped batch clears the busy flag it set.
        QVERIFY(!list.isBusy());
    }

    // What the batch renames is what the list held when it started.
    void commandsDuringABatchChangeNothingItReads() {
        // Row 2 is unchecked when the batch starts. Although MeddlingUi rewrites previews and
        // check marks at each tick, exactly rows 0, 1 and 3 are renamed and row 2 keeps C1.
        Folder f;
        const QList<QByteArray> names{"a", "b", "c", "d"};
        for (const auto& n : names) f.add(n);
        FileListModel list;
        loadRows(list, f, names);
        preview(list, {"A1", "B1", "C1", "D1"});
        list.setChecked(2, false);
        MeddlingUi ui;
        ui.list = &list;
        ApplyNewNames(list, ui);
        QCOMPARE(f.snapshot(), expectedFolder({"A1=a", "B1=b", "c", "D1=d"}));
        QCOMPARE(column(list, ColNewName), (QStringList{"", "", "C1", ""}));
        QCOMPARE(ui.logText(), applyLog(3));
    }

    // With the list already busy, all three commands return without logging, asking, measuring or
    // renaming, and they leave the busy flag set.
    void busyListIsLeftAlone() {
        Folder f;
        f.add("a.doc");
        const Snapshot before = f.snapshot();
        FileListModel list;
        loadRows(list, f, {"a.doc"});
        test::setCell(list, 0, ColNewName, "x");
        test::setCell(list, 0, ColCurrentName, "gone");
        list.setBusy(true);
        RecordingUi ui;
        ApplyNewNames(list, ui);
        RestoreLoadedNames(list, ui);
        ChangeExtension(list, ui, ".txt");
        QVERIFY(ui.log.isEmpty() && ui.messages.isEmpty() && ui.widthCalls.isEmpty());
        QCOMPARE(column(list, ColStatus), QStringList{""});
        QCOMPARE(f.snapshot(), before);
        QVERIFY(list.isBusy());
    }

    // Changes reach the view in bulk: one announcement at the end, plus at
    // most one per tick of the window's event handling.
    void cellsAnnouncedInBulk() {
        // With 300 rows and one announcement allowed per 100 ms, a run of 250 ms may emit at most
        // 1 + 2 = 3 dataChanged signals.
        Folder f;
        FileListModel list;
        QList<QByteArray> names;
        for (int i = 0; i < 300; ++i) names << "f" + QByteArray::number(i);
        for (const auto& n : names) f.add(n);
        loadRows(list, f, names);
        for (int r = 0; r < list.count(); ++r) test::setCell(list, r, ColNewName, "g" + QByteArray::number(r));
        const Snapshot before = f.snapshot();
        QSignalSpy spy(&list, &QAbstractItemModel::dataChanged);
        RecordingUi ui;
        QElapsedTimer clock;
        clock.start();
        ApplyNewNames(list, ui);
        QVERIFY(spy.count() >= 1);
        QVERIFY(spy.count() <= 1 + clock.elapsed() / 100);
        QCOMPARE(column(list, ColStatus), QStringList(300, "成功"));
        QVERIFY(sameContents(before, f.snapshot()));
    }

    // Last, since a conversion that fails must not spoil the ones after it:
    // the row after the refused ones still renames.
    void invalidBytesInANewName() {
        Folder f;
        f.add("a");
        f.add("b.txt");
        f.add("c.txt");
        const Snapshot before = f.snapshot();
        FileListModel list;
        loadRows(list, f, {"a", "b.txt", "c.txt"});
        test::setCell(list, 0, ColNewName, Text("x\x81"));    // ends in a lead byte without its trail
        test::setCell(list, 1, ColNewName, Text("y\0z", 3));  // a NUL would cut the name short
        test::setCell(list, 2, ColNewName, lit("中"));
        RecordingUi ui;
        // The two refused rows must not stop the third, which goes from c.txt to 中.txt.
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"失败", "失败", "成功"}));
        QVERIFY(sameContents(before, f.snapshot()));
        QCOMPARE(f.snapshot(), expectedFolder({"a", "b.txt", "中.txt=c.txt"}));
    }
};

// Runs the slots under a QCoreApplication only, with no windowing needed.
QTEST_GUILESS_MAIN(TestApply)
#include "test_apply.moc"
