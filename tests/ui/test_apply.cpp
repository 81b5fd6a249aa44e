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
#include "app/MainWindow.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

void click(MainWindow& w, const char* name) {
    auto* b = w.control<QAbstractButton>(name);
    QVERIFY2(b, name);
    b->click();
}

struct BoxSeen {
    QString text, title;
    bool shown = false;
};

// Answers the next message box with the given button and notes what it said.
void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return answerNextBox(seen, button);
        seen = {box->text(), box->windowTitle(), true};
        if (QAbstractButton* b = box->button(button)) b->click();
        else box->reject();
    });
}

QString logPanel(MainWindow& w) { return w.logPanel()->toPlainText(); }

}  // namespace

class TestApplyWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startButtonsApplyThePreview_data() {
        QTest::addColumn<QByteArray>("button");
        for (const char* b : {"超级按钮9", "超级按钮12", "超级按钮15", "超级按钮18"}) QTest::newRow(b) << QByteArray(b);
    }

    void startButtonsApplyThePreview() {
        QFETCH(QByteArray, button);
        Folder f;
        f.add("a.txt");
        f.add("中.doc");
        MainWindow w;
        loadRows(w.list(), f, {"a.txt", "中.doc"});
        w.list().setText(0, ColNewName, lit("新名字"));
        w.list().setText(1, ColNewName, lit("x"));
        w.list().setChecked(1, false);

        click(w, button.constData());
        QCOMPARE(f.snapshot(), (Snapshot{{"新名字.txt", "content of a.txt"}, {"中.doc", "content of 中.doc"}}));
        QCOMPARE(w.list().text(0, ColStatus), lit("成功"));
        QCOMPARE(w.list().text(0, ColCurrentName), lit("新名字"));
        QCOMPARE(w.listView()->columnWidth(0), 6 * 6 + 30);
        QCOMPARE(logPanel(w), QString::fromUtf8("\n【最终】执行 结束  本次共执行命令 1 条\n"
                                                "请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，"
                                                "文件名将恢复为初载入是的状态！\n"));

        click(w, "超级按钮1");
        QCOMPARE(f.snapshot(), (Snapshot{{"a.txt", "content of a.txt"}, {"中.doc", "content of 中.doc"}}));
        QCOMPARE(w.list().text(0, ColStatus), lit("还原成功"));
        QCOMPARE(w.list().text(1, ColStatus), lit("还原成功"));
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
                             << QByteArray("a.txt") << QString::fromUtf8("【浏览】 更改文件名操作结束，本次共执行操作 1 条\n");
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
        auto* edit = w.control<QLineEdit>("编辑框15");
        QVERIFY(edit);
        edit->setText(typed);
        const int width = w.listView()->columnWidth(0);

        BoxSeen seen;
        answerNextBox(seen, QMessageBox::StandardButton(answer));
        click(w, "替换预览按钮1");
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.title, title);
        QCOMPARE(f.snapshot(), (Snapshot{{onDisk, "content of a.doc"}}));
        QCOMPARE(logPanel(w), log);
        QCOMPARE(w.listView()->columnWidth(0), width);
    }
};

QTEST_MAIN(TestApplyWindow)
#include "test_apply.moc"
