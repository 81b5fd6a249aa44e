// The four 预 览 buttons driven through the window: type into the page's
// boxes, click, read the new-name column, its width and the log panel.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "Click.h"
#include "ControlByName.h"
#include "LoadedRows.h"
#include "TempFolder.h"
#include "app/MainWindow.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Window {
    test::Folder folder;
    MainWindow w;
    // Each row is a real file <name>.txt as a load fills it, so that no row
    // is marked as one whose apply would fail.
    Window(std::initializer_list<std::pair<const char*, bool>> rows) {
        std::vector<FileRow> loaded;
        for (const auto& [name, checked] : rows) {
            const QByteArray file = QByteArray(name) + ".txt";
            folder.file(file);
            FileRow& row = loaded.emplace_back(test::loadedRow(folder.pathOf(""), file));
            row.setCell(ColNewName, "old");
            row.checked = checked;
        }
        w.list().appendRows(std::move(loaded));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    // Makes the page that holds the control current.
    void showPageOf(const char* name) {
        auto* tabs = control<QTabWidget>(w, "高级选择夹1");
        auto* c = control<QWidget>(w, name);
        QVERIFY2(c, name);
        for (int p = 0; p < tabs->count(); ++p)
            if (tabs->widget(p)->isAncestorOf(c)) tabs->setCurrentIndex(p);
        QVERIFY(c->isVisible());
    }
    // Types text into an edit box key by key; characters outside Latin-1
    // come as keys that carry only their text, as from an input method.
    void type(const char* box, const char* text) {
        auto* e = control<QLineEdit>(w, box);
        QVERIFY2(e, box);
        e->setFocus();
        for (const QChar c : s(text)) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(e, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    void click(const char* name) { test::click(w, name); }
    QStringList newNames() const {
        QStringList out;
        auto* model = w.listView()->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, ColNewName).data().toString();
        return out;
    }
    // Sets the check of each radio button, their group's exclusiveness
    // lifted, so that several can be checked at once.
    void checkRadios(const QStringList& all, const QStringList& checked) {
        for (const QString& name : all) {
            auto* b = control<QRadioButton>(w, name.toUtf8().constData());
            QVERIFY2(b, qPrintable(name));
            b->setAutoExclusive(false);
            b->setChecked(checked.contains(name));
        }
    }
    QString log() const { return w.logPanel()->toPlainText(); }
    int newNameWidth() const { return w.listView()->columnWidth(ColNewName); }
};

}  // namespace

class TestRulePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Start-up creates the host of the character routines.

    void replacePage() {
        Window win({{"a-b 1", true}, {"中文", true}, {"x-y", false}});
        win.showPageOf("替换预览按钮8");
        win.type("替换文本编辑框", "-");
        win.type("替换文本编辑框2", "_");
        win.click("选择框6");  // 汉字变字母
        win.click("替换预览按钮8");
        QCOMPARE(win.newNames(), (QStringList{"a_b1", "ZhongWen", ""}));
        QCOMPARE(win.newNameWidth(), 6 * 8 + 30);
        QCOMPARE(win.log(), s("预浏览文件：本次共处理文件 2 条！\n提示： 生成浏览文件结束！请检查文件名是否符合要求，"
                              "如符合请点击【开始】按钮 ，执行修改工作 。\n"));
        // Unchecking 原名中的： keeps the texts but stops the replacement.
        win.click("选择框2");
        win.click("替换预览按钮8");
        QCOMPARE(win.newNames(), (QStringList{"a-b1", "ZhongWen", ""}));
    }

    // Each box of 附选框 changes its own part of the name.
    void replacePageReadsEachKeepBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none clicked") << QString() << s("a1-中文");
        QTest::newRow("原字母保留 off") << s("选择框3") << s("1-中文");
        QTest::newRow("原数字保留 off") << s("选择框5") << s("a-中文");
        QTest::newRow("原符号保留 off") << s("选择框4") << s("a1中文");
        QTest::newRow("汉字变字母 on") << s("选择框6") << s("a1-ZhongWen");
        QTest::newRow("取汉字首字母 on") << s("选择框7") << s("a1-ZW");
    }
    void replacePageReadsEachKeepBox() {
        QFETCH(QString, box);
        QFETCH(QString, expected);
        Window win({{"a1-中文", true}});
        win.showPageOf("替换预览按钮8");
        if (!box.isEmpty()) win.click(box.toUtf8().constData());
        win.click("替换预览按钮8");
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    // Each class button of page 删除 drops its own class of characters.
    void deletePageReadsEachClassButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters") << s("单选框8") << s("1-中文");
        QTest::newRow("hanzi") << s("单选框9") << s("a1-");
        QTest::newRow("digits") << s("单选框10") << s("a-中文");
        QTest::newRow("symbols") << s("单选框11") << s("a1中文");
    }
    void deletePageReadsEachClassButton() {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        Window win({{"a1-中文", true}});
        win.click(button.toUtf8().constData());
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    // The texts around a marker come from their own boxes: 编辑框5 for
    // 以后的所有字符, 编辑框6 for 以前的所有字符.
    void deletePageReadsEachMarkerBox() {
        Window win({{"ab-cd_ef", true}});
        win.type("编辑框5", "-");
        win.type("编辑框6", "_");
        win.click("单选框4");
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), QStringList{"ab"});
        win.click("单选框12");
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), QStringList{"ef"});
    }

    void deletePageRemovesATextAndAfterAMarker() {
        Window win({{"第01集-abc", true}, {"x", false}});
        // The page the window opens with; 删除文件名中的： is checked.
        win.type("编辑框4", "集");
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), (QStringList{s("第01-abc"), ""}));
        QVERIFY(
            win.log().endsWith(s("【浏览】 删除文件名中指定字符操作结束： 本次共执行操作 1 条\n"
                                 "请检测新名称栏内名称是否正确！如正确请点击【开始】按钮执行修改操作\n")));
        win.click("单选框4");
        win.type("编辑框5", "-A");
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), (QStringList{s("第01集"), ""}));
        QCOMPARE(win.newNameWidth(), 6 * 6 + 30);
    }

    void deletePageRangeAndItsMessage() {
        Window win({{"abcdef", true}});
        win.click("单选框1");
        win.type("编辑框1", "2");
        win.type("编辑框2", "4");
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), QStringList{"aef"});
        const QString logBefore = win.log();

        control<QLineEdit>(win.w, "编辑框2")->clear();
        win.type("编辑框2", "1");
        QString shownText, shownTitle;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            shownTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        win.click("超级按钮11");
        QCOMPARE(shownText, s("开始或结束位置填写错误！"));
        QCOMPARE(shownTitle, s("信息："));
        QCOMPARE(win.newNames(), QStringList{""});
        QCOMPARE(win.log(), logBefore);
    }

    // With several radio buttons checked the page reads them in order:
    // 单选框1, 单选框3, 单选框4, 单选框12, then the class buttons.
    void deletePageReadsItsRadioButtonsInOrder_data() {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("range first") << QStringList{s("单选框1"), s("单选框3"), s("单选框4"), s("单选框12"),
                                                    s("单选框8")}
                                     << "b-c";
        QTest::newRow("then remove text")
            << QStringList{s("单选框3"), s("单选框4"), s("单选框12"), s("单选框8")} << "abc";
        QTest::newRow("then after marker") << QStringList{s("单选框4"), s("单选框12"), s("单选框8")} << "ab";
        QTest::newRow("then before marker") << QStringList{s("单选框12"), s("单选框8")} << "c";
        QTest::newRow("the class last") << QStringList{s("单选框8")} << "-";
        QTest::newRow("any class button") << QStringList{s("单选框11")} << "abc";
        QTest::newRow("none") << QStringList{} << "";
    }
    void deletePageReadsItsRadioButtonsInOrder() {
        QFETCH(QStringList, checked);
        QFETCH(QString, expected);
        Window win({{"ab-c", true}});
        win.type("编辑框1", "1");
        win.type("编辑框2", "1");
        win.type("编辑框4", "-");
        win.type("编辑框5", "-");
        win.type("编辑框6", "-");
        win.checkRadios({s("单选框1"), s("单选框3"), s("单选框4"), s("单选框12"), s("单选框8"), s("单选框9"),
                         s("单选框10"), s("单选框11")},
                        checked);
        win.click("超级按钮11");
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    void addPageAfterAMarker() {
        Window win({{"report_v1", true}, {"plain", true}, {"other_v1", false}});
        win.showPageOf("超级按钮14");
        win.click("单选框17");
        win.type("编辑框9", "_V");
        win.type("编辑框10", "2023");
        win.click("超级按钮14");
        QCOMPARE(win.newNames(), (QStringList{"report_V20231", "old", "old"}));
        QCOMPARE(win.newNameWidth(), 6 * 13 + 30);
        QCOMPARE(win.log(), QString());
    }

    // With several radio buttons checked the page reads them in order:
    // 单选框15, 单选框16, 单选框17, 单选框18.
    void addPageReadsItsRadioButtonsInOrder_data() {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix first") << QStringList{s("单选框15"), s("单选框16"), s("单选框17"), s("单选框18")}
                                      << "Pa-b";
        QTest::newRow("then suffix") << QStringList{s("单选框16"), s("单选框17"), s("单选框18")} << "a-bS";
        QTest::newRow("then after marker") << QStringList{s("单选框17"), s("单选框18")} << "a-Ab";
        QTest::newRow("then before marker") << QStringList{s("单选框18")} << "aB-b";
        QTest::newRow("none") << QStringList{} << "old";
    }
    void addPageReadsItsRadioButtonsInOrder() {
        QFETCH(QStringList, checked);
        QFETCH(QString, expected);
        Window win({{"a-b", true}});
        win.showPageOf("超级按钮14");
        win.type("编辑框7", "P");
        win.type("编辑框8", "S");
        win.type("编辑框9", "-");
        win.type("编辑框10", "A");
        win.type("编辑框11", "-");
        win.type("编辑框12", "B");
        win.checkRadios({s("单选框15"), s("单选框16"), s("单选框17"), s("单选框18")}, checked);
        win.click("超级按钮14");
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    void numberingPageReadsFrontFirst() {
        Window win({{"名", true}});
        win.showPageOf("超级按钮17");
        win.type("编辑框13", "3");
        win.checkRadios({s("单选框2"), s("单选框5")}, {s("单选框2"), s("单选框5")});
        win.click("超级按钮17");
        QCOMPARE(win.newNames(), QStringList{s("3名")});
    }

    void numberingPage() {
        Window win({{"a", true},
                    {"b", false},
                    {"c", true},
                    {"d", true},
                    {"e", true},
                    {"f", true},
                    {"g", true},
                    {"h", true},
                    {"i", true},
                    {"j", true},
                    {"k", true}});
        win.showPageOf("超级按钮17");
        win.type("编辑框13", "x9");  // the box takes digits only
        QCOMPARE(editText(control<QLineEdit>(win.w, "编辑框13")), Text("9"));
        win.click("单选框5");
        win.click("选择框1");
        win.click("选择框8");
        win.click("超级按钮17");
        const QStringList names = win.newNames();
        QCOMPARE(names.mid(0, 4), (QStringList{"a-09", "", "c-10", "d-11"}));
        QCOMPARE(names.last(), s("k-18"));
        QCOMPARE(win.log(), s("排序文件名结束： 本次共执行操作 10 条，请检测新文件名是否正确，"
                              "如正确请点击【开始】按钮，执行修改操作！\n"));
    }
};

QTEST_MAIN(TestRulePages)
#include "test_rule_pages.moc"
