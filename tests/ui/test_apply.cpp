// The 开 始 buttons, 杯具了一键还原文件名 and the extension change on page 属性更改,
// driven through the window on a real temporary folder.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "../core/test_apply_folder.h"
#include "AnswerBox.h"
#include "Click.h"
#include "ControlPick.h"
#include "ListCells.h"
#include "app/ApplyForecastView.h"
#include "app/MainWindow.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QString logPanel(MainWindow& w) { return w.logPanel()->toPlainText(); }

}  // namespace

class TestApplyWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Start-up creates the host of the character routines.

    void startButtonsApplyThePreview_data() {
        QTest::addColumn<ButtonPick>("button");
        QTest::newRow("替换") << PICK(replace.start);
        QTest::newRow("删除") << PICK(remove.start);
        QTest::newRow("添加") << PICK(add.start);
        QTest::newRow("排序") << PICK(numbering.start);
    }

    void startButtonsApplyThePreview() {
        QFETCH(ButtonPick, button);
        Folder f;
        f.add("a.txt");
        f.add("中.doc");
        MainWindow w;
        loadRows(w.list(), f, {"a.txt", "中.doc"});
        test::setCell(w.list(), 0, ColNewName, lit("新名字"));
        test::setCell(w.list(), 1, ColNewName, lit("x"));
        w.list().setChecked(1, false);

        click(w, button(w.controls()));
        QCOMPARE(f.snapshot(), (Snapshot{{"新名字.txt", "content of a.txt"}, {"中.doc", "content of 中.doc"}}));
        QCOMPARE(test::cell(w.list(), 0, ColStatus), lit("成功"));
        QCOMPARE(test::cell(w.list(), 0, ColCurrentName), lit("新名字"));
        QCOMPARE(w.listView()->columnWidth(0), 6 * 6 + 30);
        QCOMPARE(logPanel(w), QString::fromUtf8("\n【最终】执行 结束  本次共执行命令 1 条\n"
                                                "请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，"
                                                "文件名将恢复为初载入是的状态！\n"));

        click(w, w.controls().list.restoreNames);
        QCOMPARE(f.snapshot(), (Snapshot{{"a.txt", "content of a.txt"}, {"中.doc", "content of 中.doc"}}));
        QCOMPARE(test::cell(w.list(), 0, ColStatus), lit("还原成功"));
        QCOMPARE(test::cell(w.list(), 1, ColStatus), lit("还原成功"));
        QVERIFY(logPanel(w).endsWith(QString::fromUtf8("还原  还原成功 ") + QFile::decodeName(f.pathOf("新名字.txt")) +
                                     "\n" + QString::fromUtf8("还原  还原成功 ") +
                                     QFile::decodeName(f.pathOf("中.doc")) + "\n" +
                                     QString::fromUtf8("还原结束： 2已经还原成初载入时状态！ \n")));
        QCOMPARE(w.listView()->columnWidth(0), 6 * 2 + 30);
    }

    void extensionChangeAsksFirst_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QString>("log");
        const QString ask = QString::fromUtf8("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！");
        QTest::newRow("yes") << ".txt" << int(QMessageBox::Yes) << ask << QString::fromUtf8("提示：")
                             << QByteArray("a.txt")
                             << QString::fromUtf8("【浏览】 更改文件名操作结束，本次共执行操作 1 条\n");
        QTest::newRow("no") << ".txt" << int(QMessageBox::No) << ask << QString::fromUtf8("提示：")
                            << QByteArray("a.doc") << QString();
        QTest::newRow("empty") << "" << int(QMessageBox::Ok) << QString::fromUtf8("扩展名信息配置错误！")
                               << QString::fromUtf8("信息：") << QByteArray("a.doc") << QString();
    }

    void extensionChangeAsksFirst() {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, log);
        Folder f;
        f.add("a.doc");
        MainWindow w;
        loadRows(w.list(), f, {"a.doc"});
        auto* edit = w.controls().extension.newExtension;
        QVERIFY(edit);
        edit->setText(typed);
        const int width = w.listView()->columnWidth(0);

        BoxSeen seen;
        answerNextBox(seen, QMessageBox::StandardButton(answer));
        click(w, w.controls().extension.change);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.title, title);
        QCOMPARE(f.snapshot(), (Snapshot{{onDisk, "content of a.doc"}}));
        QCOMPARE(logPanel(w), log);
        QCOMPARE(w.listView()->columnWidth(0), width);
    }

    // After a preview the rows that would fail are drawn in red with the
    // reason as a tool tip and one log line counts them; unchecking the row
    // that a duplicate conflicts with clears the duplicate's mark.
    void previewMarksRowsThatWouldFail() {
        Folder f;
        for (const char* name : {"1x.txt", "2x.txt", "a.txt", "3a.txt"}) f.add(name);
        MainWindow w;
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        loadRows(w.list(), f, {"1x.txt", "2x.txt", "a.txt", "3a.txt"});
        // Range mode with both boxes empty removes the first character:
        // 1x -> x, 2x -> x (the same), a -> "" (not renamed, fails), 3a -> a (held by a.txt).
        click(w, w.controls().remove.range);
        click(w, w.controls().remove.preview);
        // The new names show at once; the marks follow from the worker.
        QCOMPARE(test::cell(w.list(), 0, ColNewName), lit("x"));
        QVERIFY(w.applyForecast().pending());
        QTRY_VERIFY(!w.applyForecast().pending());
        QAbstractItemModel* m = w.listView()->model();
        auto marked = [m](int row) { return m->index(row, ColNewName).data(FileListModel::ApplyProblemRole).toBool(); };
        QCOMPARE((QList<bool>{marked(0), marked(1), marked(2), marked(3)}), (QList<bool>{false, true, true, true}));
        QCOMPARE(m->index(1, ColNewName).data(Qt::ToolTipRole).toString(),
                 QString::fromUtf8("与前面的文件改成了同一个名字，执行时会失败"));
        QCOMPARE(m->index(3, ColNewName).data(Qt::ToolTipRole).toString(),
                 QString::fromUtf8("已有文件使用这个名字，执行时会失败"));
        QCOMPARE(m->index(2, ColNewName).data(Qt::ToolTipRole).toString(),
                 QString::fromUtf8("没有预览的新文件名，执行时不改名，状态显示失败"));
        QVERIFY(m->index(0, ColNewName).data(Qt::ToolTipRole).isNull());
        QVERIFY(logPanel(w).endsWith(
            QString::fromUtf8("请检测新名称栏内名称是否正确！如正确请点击【开始】按钮执行修改操作\n"
                              "预览检查：有 2 个文件执行时会失败，新文件名已用红色标出，鼠标指向可看原因\n")));

        // The marked name is drawn in red, the others are not.
        auto hasRed = [&w, m](int row) {
            const QImage cell =
                w.listView()->viewport()->grab(w.listView()->visualRect(m->index(row, ColNewName))).toImage();
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x) {
                    const QColor c = cell.pixelColor(x, y);
                    if (c.red() > 200 && c.green() < 90 && c.blue() < 90) return true;
                }
            return false;
        };
        QVERIFY(hasRed(1));
        QVERIFY(!hasRed(0));

        // With row 0 unchecked, row 1 takes x alone and is fine; row 3 stays marked.
        w.list().setChecked(0, false);
        QTRY_VERIFY(!marked(1));
        QVERIFY(marked(3));
        QVERIFY(!marked(0));

        // Applying does what was forecast: row 1 succeeds, row 3 fails.
        click(w, w.controls().remove.start);
        QCOMPARE(test::cell(w.list(), 1, ColStatus), lit("成功"));
        QCOMPARE(test::cell(w.list(), 3, ColStatus), lit("失败"));
        QCOMPARE(f.snapshot().keys(), (QList<QByteArray>{"1x.txt", "3a.txt", "a.txt", "x.txt"}));
    }

    // The add preview logs nothing, not even the count of marked rows.
    void addPreviewMarksWithoutALogLine() {
        Folder f;
        f.add("a.txt");
        f.add("ba.txt");
        MainWindow w;
        loadRows(w.list(), f, {"a.txt", "ba.txt"});
        w.controls().add.prefixText->setText(QStringLiteral("b"));
        click(w, w.controls().add.preview);  // a -> ba, held by ba.txt until later
        QTRY_VERIFY(!w.applyForecast().pending());
        QVERIFY(w.list().data(w.list().index(0, ColNewName), FileListModel::ApplyProblemRole).toBool());
        QVERIFY(!w.list().data(w.list().index(1, ColNewName), FileListModel::ApplyProblemRole).toBool());
        QCOMPARE(logPanel(w), QString());
    }

    // Marks of a list that has changed since they were begun never land:
    // here the list is cleared while the marks of a preview are under way,
    // and their rows are gone. Then a newer preview replaces one under way.
    void marksOfAnOlderListAreDropped() {
        Folder f;
        for (const char* name : {"a.txt", "ba.txt", "c.txt"}) f.add(name);
        MainWindow w;
        auto* prefix = w.controls().add.prefixText;
        for (int round = 0; round < 20; ++round) {
            loadRows(w.list(), f, {"a.txt", "ba.txt", "c.txt"});
            QTRY_VERIFY(!w.applyForecast().pending());
            prefix->setText(QStringLiteral("b"));  // a -> ba: held by ba.txt
            click(w, w.controls().add.preview);
            QCoreApplication::processEvents();      // the forecast is handed to the worker
            click(w, w.controls().list.clearList);  // 清空列表
            QTest::qWait(20);                       // time for a stale outcome to come back
            QVERIFY(!w.applyForecast().pending());
            QCOMPARE(w.list().count(), 0);
        }
        loadRows(w.list(), f, {"a.txt", "ba.txt", "c.txt"});
        prefix->setText(QStringLiteral("b"));
        click(w, w.controls().add.preview);
        QCoreApplication::processEvents();
        prefix->setText(QStringLiteral("z"));  // no conflicts
        click(w, w.controls().add.preview);
        QTRY_VERIFY(!w.applyForecast().pending());
        QCOMPARE(test::cell(w.list(), 0, ColNewName), lit("za"));
        for (int r = 0; r < 3; ++r)
            QVERIFY(!w.list().data(w.list().index(r, ColNewName), FileListModel::ApplyProblemRole).toBool());
    }

    // The rows are read for the marks a slice at a time, the window handling
    // its events between slices; a change meanwhile starts the reading again.
    void aChangeWhileTheRowsAreReadStartsAgain() {
        Folder f;
        for (const char* name : {"a.txt", "ba.txt"}) f.add(name);
        MainWindow w;
        // Enough rows for several slices; the others are not on disk.
        QList<QByteArray> names{"a.txt", "ba.txt"};
        for (int i = 0; i < 50000; ++i) names << "gone" + QByteArray::number(i) + ".txt";
        loadRows(w.list(), f, names);
        QTRY_VERIFY(!w.applyForecast().pending());
        w.controls().add.prefixText->setText(QStringLiteral("b"));  // a -> ba: held by ba.txt
        click(w, w.controls().add.preview);
        QCoreApplication::processEvents();  // the first slice is read
        QVERIFY(w.applyForecast().pending());
        w.list().setChecked(0, false);
        QTRY_VERIFY(!w.applyForecast().pending());
        const auto marked = [&](int r) {
            return w.list().data(w.list().index(r, ColNewName), FileListModel::ApplyProblemRole).toBool();
        };
        QVERIFY(!marked(0));  // no longer checked
        QVERIFY(!marked(1));
        QVERIFY(marked(2));  // not on disk
    }
};

QTEST_MAIN(TestApplyWindow)
#include "test_apply.moc"
