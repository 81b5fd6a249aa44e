// The four 预 览 buttons driven through the window: type into the page's
// boxes, click, read the new-name column, its width and the log panel.
#include <QAbstractButton>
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
#include <algorithm>
#include <vector>

#include "Click.h"
#include "ControlPick.h"
#include "LoadedRows.h"
#include "TempFolder.h"
#include "app/MainWindow.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// folder is declared before w, so the files exist before the window is built and are removed only
// after it is destroyed.
struct Window {
    test::Folder folder;
    MainWindow w;
    // Each row is a real file <name>.txt as a load fills it, so that no row
    // is marked as one whose apply would fail.
    Window(std::initializer_list<std::pair<const char*, bool>> rows) {
        RowStore loaded;
        for (const auto& [name, checked] : rows) {
            const QByteArray file = QByteArray(name) + ".txt";
            folder.file(file);
            // The reference points at the row just appended, which was overwritten with a loaded
            // row for the file in the folder.
            FileRow& row = loaded.emplace_back() = test::loadedRow(folder.pathOf(""), file);
            // Seeding "old" shows which rows a preview left alone. A row still reading "old" was
            // not touched, while a row reading "" was cleared.
            row.setCell(ColNewName, "old");
            row.checked = checked;
        }
        // The rows reach the window's list in one call, before the window is shown, so the first
        // preview sees them all.
        w.list().appendRows(std::move(loaded));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    // Makes the page that holds the control current.
    void showPageOf(QWidget* c) {
        // A failing QVERIFY in this helper returns only from the helper. The failure is still
        // recorded, but the calling test goes on running.
        QTabWidget* tabs = w.controls().pages;
        QVERIFY(c);
        // Every page whose widget holds the control is made current in turn, so the last such page
        // wins. If no page holds it, the current page stays as it was and the visibility check
        // below fails.
        for (int p = 0; p < tabs->count(); ++p)
            if (tabs->widget(p)->isAncestorOf(c)) tabs->setCurrentIndex(p);
        QVERIFY(c->isVisible());
    }
    // Types text into an edit box key by key; characters outside Latin-1
    // come as keys that carry only their text, as from an input method.
    void type(QLineEdit* e, const char* text) {
        QVERIFY(e);
        e->setFocus();
        for (const QChar c : s(text)) {
            // Only code points below 0x80 go through keyClick, which takes a single char. Anything
            // at or above it, such as each hanzi, is sent as a Key_unknown event that carries the
            // character as its text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(e, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    void click(QAbstractButton* button) { test::click(w, button); }
    QStringList newNames() const {
        QStringList out;
        auto* model = w.listView()->model();
        // Reads the new-name column as the view's model shows it, one entry per row in view order.
        // The rows of a test therefore come back in the order they were passed to the constructor.
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, ColNewName).data().toString();
        return out;
    }
    // Sets the check of each radio button, their group's exclusiveness
    // lifted, so that several can be checked at once.
    void checkRadios(const std::vector<QAbstractButton*>& all, const std::vector<QAbstractButton*>& checked) {
        for (QAbstractButton* b : all) {
            QVERIFY(b);
            // Lifting auto-exclusiveness first is what lets a second setChecked(true) leave the
            // first button checked. Without it, only the last checked button would stay on.
            b->setAutoExclusive(false);
            // Each button in `all` is set explicitly, so a button left out of `checked` ends up
            // unchecked, whatever state the page gave it.
            b->setChecked(std::find(checked.begin(), checked.end(), b) != checked.end());
        }
    }
    // The buttons the rows of test data pick.
    std::vector<QAbstractButton*> buttons(const ButtonPicks& picks) const {
        std::vector<QAbstractButton*> out;
        // Each pick is called with the window's controls and turned into the button it names, in
        // the order the data row lists them.
        for (const ButtonPick& pick : picks) out.push_back(pick(w.controls()));
        return out;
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
        // The unchecked "x-y" row ends with an empty new name, and the log counts only the two
        // checked rows.
        Window win({{"a-b 1", true}, {"中文", true}, {"x-y", false}});
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.replace.preview);
        win.type(c.replace.find, "-");
        win.type(c.replace.replaceWith, "_");
        win.click(c.replace.pinyin);  // 汉字变字母
        win.click(c.replace.preview);
        QCOMPARE(win.newNames(), (QStringList{"a_b1", "ZhongWen", ""}));
        // The expected widths in these tests fit 6 pixels per unit of the longest new name plus
        // 30. Here "ZhongWen" gives 8 × 6 + 30 = 78, and 第01集 elsewhere counts as 6, so a hanzi
        // counts as two.
        QCOMPARE(win.newNameWidth(), 6 * 8 + 30);
        QCOMPARE(win.log(), s("预浏览文件：本次共处理文件 2 条！\n提示： 生成浏览文件结束！请检查文件名是否符合要求，"
                              "如符合请点击【开始】按钮 ，执行修改工作 。\n"));
        // Unchecking 原名中的： keeps the texts but stops the replacement.
        win.click(c.replace.replaceInName);
        // Only the find/replace step drops out. The pinyin box is still on, so the second row
        // keeps "ZhongWen".
        win.click(c.replace.preview);
        QCOMPARE(win.newNames(), (QStringList{"a-b1", "ZhongWen", ""}));
    }

    // Each box of 附选框 changes its own part of the name.
    void replacePageReadsEachKeepBox_data() {
        QTest::addColumn<ButtonPick>("box");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none clicked") << ButtonPick() << s("a1-中文");
        QTest::newRow("原字母保留 off") << PICK(replace.keepLetters) << s("1-中文");
        QTest::newRow("原数字保留 off") << PICK(replace.keepDigits) << s("a-中文");
        QTest::newRow("原符号保留 off") << PICK(replace.keepSymbols) << s("a1中文");
        QTest::newRow("汉字变字母 on") << PICK(replace.pinyin) << s("a1-ZhongWen");
        QTest::newRow("取汉字首字母 on") << PICK(replace.initials) << s("a1-ZW");
    }
    void replacePageReadsEachKeepBox() {
        QFETCH(ButtonPick, box);
        QFETCH(QString, expected);
        Window win({{"a1-中文", true}});
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.replace.preview);
        // The "none clicked" row holds an empty pick, so nothing is clicked and the boxes keep the
        // state the page opens with. Clicking a keep box therefore turns it off, as the row names
        // say.
        if (box) win.click(box(c));
        win.click(c.replace.preview);
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    // Each class button of page 删除 drops its own class of characters.
    void deletePageReadsEachClassButton_data() {
        QTest::addColumn<ButtonPick>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters") << PICK(remove.dropLetters) << s("1-中文");
        QTest::newRow("hanzi") << PICK(remove.dropHanzi) << s("a1-");
        QTest::newRow("digits") << PICK(remove.dropDigits) << s("a-中文");
        QTest::newRow("symbols") << PICK(remove.dropSymbols) << s("a1中文");
    }
    void deletePageReadsEachClassButton() {
        QFETCH(ButtonPick, button);
        QFETCH(QString, expected);
        Window win({{"a1-中文", true}});
        const WindowControls& c = win.w.controls();
        // No showPageOf is needed here, since the delete page is the one the window opens with.
        win.click(button(c));
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    // The texts around a marker come from their own boxes: afterMarkerText
    // for 以后的所有字符, beforeMarkerText for 以前的所有字符.
    void deletePageReadsEachMarkerBox() {
        Window win({{"ab-cd_ef", true}});
        const WindowControls& c = win.w.controls();
        win.type(c.remove.afterMarkerText, "-");
        win.type(c.remove.beforeMarkerText, "_");
        win.click(c.remove.afterMarker);
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), QStringList{"ab"});
        // The marker buttons are exclusive radios, so this click unchecks afterMarker. Only the
        // text before "_" is then dropped: "ab-cd_ef" gives "ef".
        win.click(c.remove.beforeMarker);
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), QStringList{"ef"});
    }

    void deletePageRemovesATextAndAfterAMarker() {
        Window win({{"第01集-abc", true}, {"x", false}});
        const WindowControls& c = win.w.controls();
        // The page the window opens with; 删除文件名中的： is checked.
        win.type(c.remove.textToRemove, "集");
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), (QStringList{s("第01-abc"), ""}));
        QVERIFY(
            win.log().endsWith(s("【浏览】 删除文件名中指定字符操作结束： 本次共执行操作 1 条\n"
                                 "请检测新名称栏内名称是否正确！如正确请点击【开始】按钮执行修改操作\n")));
        win.click(c.remove.afterMarker);
        // The "-A" marker matches "-abc" even though the case differs, and everything from it on
        // is removed, leaving "第01集".
        win.type(c.remove.afterMarkerText, "-A");
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), (QStringList{s("第01集"), ""}));
        QCOMPARE(win.newNameWidth(), 6 * 6 + 30);
    }

    void deletePageRangeAndItsMessage() {
        Window win({{"abcdef", true}});
        const WindowControls& c = win.w.controls();
        win.click(c.remove.range);
        win.type(c.remove.rangeFirst, "2");
        win.type(c.remove.rangeLast, "4");
        win.click(c.remove.preview);
        // Positions are 1-based and inclusive: removing 2 to 4 from "abcdef" drops "bcd" and
        // leaves "aef".
        QCOMPARE(win.newNames(), QStringList{"aef"});
        const QString logBefore = win.log();

        // Typing appends to the box, so it is cleared first. Otherwise the last position would
        // read "41" instead of "1".
        c.remove.rangeLast->clear();
        win.type(c.remove.rangeLast, "1");
        QString shownText, shownTitle;
        // The single-shot is queued before the click. It runs inside the message box's own event
        // loop, records the box's text and title, and presses Ok so the click returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            shownTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        win.click(c.remove.preview);
        QCOMPARE(shownText, s("开始或结束位置填写错误！"));
        QCOMPARE(shownTitle, s("信息："));
        // After the rejected range, the checked row's new name is cleared and nothing is added to
        // the log.
        QCOMPARE(win.newNames(), QStringList{""});
        QCOMPARE(win.log(), logBefore);
    }

    // With several radio buttons checked the page reads them in order:
    // range, removeText, afterMarker, beforeMarker, then the class buttons.
    void deletePageReadsItsRadioButtonsInOrder_data() {
        QTest::addColumn<ButtonPicks>("checked");
        QTest::addColumn<QString>("expected");
        // Every box holds a value that changes "ab-c" differently. Range 1–1 gives "b-c", removing
        // "-" gives "abc", cutting after "-" gives "ab", cutting before "-" gives "c", and
        // dropping letters gives "-". The first checked button in the page's order decides the
        // result.
        QTest::newRow("range first") << ButtonPicks{PICK(remove.range), PICK(remove.removeText),
                                                    PICK(remove.afterMarker), PICK(remove.beforeMarker),
                                                    PICK(remove.dropLetters)}
                                     << "b-c";
        QTest::newRow("then remove text") << ButtonPicks{PICK(remove.removeText), PICK(remove.afterMarker),
                                                         PICK(remove.beforeMarker), PICK(remove.dropLetters)}
                                          << "abc";
        QTest::newRow("then after marker")
            << ButtonPicks{PICK(remove.afterMarker), PICK(remove.beforeMarker), PICK(remove.dropLetters)} << "ab";
        QTest::newRow("then before marker") << ButtonPicks{PICK(remove.beforeMarker), PICK(remove.dropLetters)} << "c";
        QTest::newRow("the class last") << ButtonPicks{PICK(remove.dropLetters)} << "-";
        QTest::newRow("any class button") << ButtonPicks{PICK(remove.dropSymbols)} << "abc";
        // With no radio button checked, the preview still clears the new name to "".
        QTest::newRow("none") << ButtonPicks{} << "";
    }
    void deletePageReadsItsRadioButtonsInOrder() {
        QFETCH(ButtonPicks, checked);
        QFETCH(QString, expected);
        Window win({{"ab-c", true}});
        const WindowControls& c = win.w.controls();
        win.type(c.remove.rangeFirst, "1");
        win.type(c.remove.rangeLast, "1");
        win.type(c.remove.textToRemove, "-");
        win.type(c.remove.afterMarkerText, "-");
        win.type(c.remove.beforeMarkerText, "-");
        // All eight radios are listed, so every button the data row does not pick is unchecked,
        // including ones a default state might have left on.
        win.checkRadios({c.remove.range, c.remove.removeText, c.remove.afterMarker, c.remove.beforeMarker,
                         c.remove.dropLetters, c.remove.dropHanzi, c.remove.dropDigits, c.remove.dropSymbols},
                        win.buttons(checked));
        win.click(c.remove.preview);
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    void addPageAfterAMarker() {
        Window win({{"report_v1", true}, {"plain", true}, {"other_v1", false}});
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.add.preview);
        win.click(c.add.afterMarker);
        win.type(c.add.afterMarkerText, "_V");
        win.type(c.add.afterAddition, "2023");
        win.click(c.add.preview);
        // The marker matches "_v" even though the case differs, and comes out as typed, with
        // "2023" inserted after it. "plain" has no marker and "other_v1" is unchecked, so both
        // keep "old".
        QCOMPARE(win.newNames(), (QStringList{"report_V20231", "old", "old"}));
        QCOMPARE(win.newNameWidth(), 6 * 13 + 30);
        QCOMPARE(win.log(), QString());
    }

    // With several radio buttons checked the page reads them in order:
    // prefix, suffix, afterMarker, beforeMarker.
    void addPageReadsItsRadioButtonsInOrder_data() {
        QTest::addColumn<ButtonPicks>("checked");
        QTest::addColumn<QString>("expected");
        // On "a-b", the prefix gives "Pa-b", the suffix "a-bS", inserting after "-" gives "a-Ab"
        // and inserting before it gives "aB-b". Only the first checked button in the page's order
        // applies.
        QTest::newRow("prefix first") << ButtonPicks{PICK(add.prefix), PICK(add.suffix), PICK(add.afterMarker),
                                                     PICK(add.beforeMarker)}
                                      << "Pa-b";
        QTest::newRow("then suffix") << ButtonPicks{PICK(add.suffix), PICK(add.afterMarker), PICK(add.beforeMarker)}
                                     << "a-bS";
        QTest::newRow("then after marker") << ButtonPicks{PICK(add.afterMarker), PICK(add.beforeMarker)} << "a-Ab";
        QTest::newRow("then before marker") << ButtonPicks{PICK(add.beforeMarker)} << "aB-b";
        // Unlike the delete page, an add preview with no button checked leaves the seeded "old" in
        // place.
        QTest::newRow("none") << ButtonPicks{} << "old";
    }
    void addPageReadsItsRadioButtonsInOrder() {
        QFETCH(ButtonPicks, checked);
        QFETCH(QString, expected);
        Window win({{"a-b", true}});
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.add.preview);
        win.type(c.add.prefixText, "P");
        win.type(c.add.suffixText, "S");
        win.type(c.add.afterMarkerText, "-");
        win.type(c.add.afterAddition, "A");
        win.type(c.add.beforeMarkerText, "-");
        win.type(c.add.beforeAddition, "B");
        win.checkRadios({c.add.prefix, c.add.suffix, c.add.afterMarker, c.add.beforeMarker}, win.buttons(checked));
        win.click(c.add.preview);
        QCOMPARE(win.newNames(), QStringList{expected});
    }

    void numberingPageReadsFrontFirst() {
        Window win({{"名", true}});
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.numbering.preview);
        win.type(c.numbering.firstNumber, "3");
        // Both position radios are checked at once, so the result shows which one the page reads
        // first: the number lands in front.
        win.checkRadios({c.numbering.front, c.numbering.back}, {c.numbering.front, c.numbering.back});
        win.click(c.numbering.preview);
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
        const WindowControls& c = win.w.controls();
        win.showPageOf(c.numbering.preview);
        win.type(c.numbering.firstNumber, "x9");  // the box takes digits only
        QCOMPARE(editText(c.numbering.firstNumber), Text("9"));
        win.click(c.numbering.back);
        win.click(c.numbering.separator);
        win.click(c.numbering.pad);
        win.click(c.numbering.preview);
        const QStringList names = win.newNames();
        // Numbering starts at 9 and counts only checked rows. The unchecked "b" gets "" and no
        // number, "c" continues at 10, and with padding 9 is written as 09.
        QCOMPARE(names.mid(0, 4), (QStringList{"a-09", "", "c-10", "d-11"}));
        // The ten checked rows take 9 to 18, so the last row "k" ends at 18, matching the count of
        // 10 in the log.
        QCOMPARE(names.last(), s("k-18"));
        QCOMPARE(win.log(), s("排序文件名结束： 本次共执行操作 10 条，请检测新文件名是否正确，"
                              "如正确请点击【开始】按钮，执行修改操作！\n"));
    }
};

// QTEST_MAIN builds the application object the window needs and runs each private slot as a test,
// with its _data slot feeding the rows.
QTEST_MAIN(TestRulePages)
#include "test_rule_pages.moc"
