// The window without a mouse and through assistive technology's eyes, on the
// offscreen platform: names and roles of every control that takes the focus,
// the file list's shown columns only, the log's text interface and its
// announcements, the Tab walk, the page and pane keys, Enter, and the focus
// shown on the list and the log. The announcements of the log's appended
// text need the accessibility bus: tests/extra/atspi_window.py hears them.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "ControlByName.h"
#include "ListCells.h"
#include "LoadedRows.h"
#include "app/FocusRing.h"
#include "app/KeyboardNavigation.h"
#include "app/MainWindow.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

struct Shown {
    MainWindow w;
    Shown() {
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) qWarning("window not active");
    }
    QWidget* c(const char* name) const { return control(w, name); }
    QTabWidget* tabs() const { return w.controls().pages; }
    QString focusName() const {
        QWidget* f = QApplication::focusWidget();
        if (!f) return QStringLiteral("(none)");
        if (f == tabs()->tabBar()) return QStringLiteral("tabs");
        return f->objectName();
    }
};

QAccessibleInterface* iface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// The role each kind of focusable control shows.
QAccessible::Role expectedRole(QWidget* c) {
    if (qobject_cast<QPushButton*>(c)) return QAccessible::Button;
    if (qobject_cast<QCheckBox*>(c)) return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton*>(c)) return QAccessible::RadioButton;
    if (qobject_cast<QTabBar*>(c)) return QAccessible::PageTabList;
    if (qobject_cast<QTableView*>(c)) return QAccessible::Table;
    return QAccessible::EditableText;  // edit boxes, the About text and the log
}

// The Tab walk on page 删除, from the first button round to it again. A
// radio group is one stop, its checked button or, with none checked, the
// one Tab meets first; arrows move within it.
const char* const kWalk[] = {
    "载入目录按钮", "全选超级按钮", "反选超级按钮",  "超级按钮4",  "超级按钮1",  "过滤编辑框",  "过滤保留单选框2",
    "开始过滤按钮", "排序单选框1",  "开始过滤按钮1", "tabs",       "单选框3",    "编辑框4",     "编辑框5",
    "编辑框6",      "编辑框1",      "编辑框2",       "超级按钮11", "超级按钮12", "超级列表框1", "编辑框3",
};

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFocusableControlHasANameAndItsRole() {
        MainWindow w;
        QAccessibleInterface* window = iface(&w);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), w.windowTitle());
        const QList<QWidget*> chain = focusChain(w);
        QCOMPARE(chain.size(), 65);
        for (QWidget* c : chain) {
            QAccessibleInterface* a = iface(c);
            QVERIFY2(a, qPrintable(c->objectName()));
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(c->objectName()));
            QCOMPARE(a->role(), expectedRole(c));
        }
        // Names within a page never repeat among its edit boxes.
        QSet<QString> seen;
        for (QLineEdit* e : w.findChildren<QLineEdit*>()) {
            const QString key = e->parentWidget()->objectName() + u'/' + e->accessibleName();
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
        }
    }

    void namesASpeakerOfChineseUnderstands_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const char* const rows[][3] = {
            {"过滤编辑框", "填写扩展名", ""},       // the label before it, its buddy
            {"替换文本编辑框", "原名中的", ""},     // the check box before it
            {"替换文本编辑框2", "替换为", ""},      // a transparent label
            {"编辑框5", "删除以后的所有字符", ""},  // "删除：" twice on the page: the caption after it too
            {"编辑框6", "删除以前的所有字符", ""},
            {"编辑框9", "在字符后添加", ""},  // "在字符：" twice
            {"编辑框11", "在字符前添加", ""},
            {"编辑框13", "起始位置", ""},
            {"编辑框1", "从第几个字符", ""},
            {"编辑框2", "到第几个字符", ""},
            {"编辑框15", "统一将扩展名更改为", ""},
            {"替换预览按钮8", "预 览", "替换页"},
            {"超级按钮12", "开 始", "删除页"},
            {"超级按钮17", "预 览", "排序页"},
            {"替换预览按钮1", "预 览", "属性更改页"},
            {"超级列表框1", "文件列表", ""},
            {"编辑框3", "日志", ""},
            {"分组框2", "文件初级处理【可选】", ""},
            {"分组框3", "扩展名过滤", ""},
            {"分组框4", "按创建时间排序", ""},
            {"调节器1", "调节器", "从第几个字符"},  // beside that edit box
            {"调节器2", "调节器", "到第几个字符"},
        };
        for (const auto& r : rows) QTest::newRow(r[0]) << u(r[0]) << u(r[1]) << u(r[2]);
    }
    void namesASpeakerOfChineseUnderstands() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        MainWindow w;
        QWidget* c = w.findChild<QWidget*>(control);
        QVERIFY(c);
        QAccessibleInterface* a = iface(c);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Description), description);
        if (qobject_cast<QGroupBox*>(c)) QCOMPARE(a->role(), QAccessible::Grouping);
    }

    void spinArrowsAndPagesAreNamed() {
        MainWindow w;
        QAccessibleInterface* spin = iface(w.findChild<QWidget*>(u("调节器2")));
        QCOMPARE(spin->childCount(), 2);
        QCOMPARE(spin->child(0)->text(QAccessible::Name), u("向上"));
        QCOMPARE(spin->child(1)->text(QAccessible::Name), u("向下"));
        QAccessibleInterface* tabs = iface(w.controls().pages->tabBar());
        QStringList named;
        for (int i = 0; i < tabs->childCount(); ++i)
            if (tabs->child(i)->role() == QAccessible::PageTab) named << tabs->child(i)->text(QAccessible::Name);
        QCOMPARE(named,
                 (QStringList{u("替换"), u("删除"), u("添加"), u("排序"), u("属性更改"), u("工具箱"), u("关于")}));
        // The tab strip's scroll arrows are never shown: not part of it.
        QCOMPARE(tabs->childCount(), 7);
        QCOMPARE(named.size(), 7);
        QTabBar* bar = w.controls().pages->tabBar();
        for (QWidget* arrow : bar->findChildren<QToolButton*>()) QCOMPARE(arrow->focusPolicy(), Qt::NoFocus);
        // The current tab is selected; pressing another shows its page.
        QVERIFY(tabs->child(1)->state().selected);
        QVERIFY(!tabs->child(3)->state().selected);
        tabs->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w.controls().pages->currentIndex(), 3);
        QCOMPARE(tabs->text(QAccessible::Name), u("排序"));
        QCOMPARE(tabs->indexOfChild(tabs->child(5)), 5);
        QCOMPARE(tabs->child(5)->parent(), tabs);
    }

    void theListShowsItsFourColumnsOnly() {
        MainWindow w;
        loadRows(w.list(), QByteArray("/srv/hidden-folder/"), {"甲.txt", "b.md"});
        w.list().setChecked(1, false);
        QAccessibleInterface* list = iface(w.listView());
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->rowCount(), 2);
        QStringList headers;
        for (int c = 0; c < 4; ++c) {
            QAccessibleInterface* cell = table->cellAt(0, c);
            QVERIFY(cell);
            const QList<QAccessibleInterface*> head = cell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(head.size(), 1);
            headers << head.first()->text(QAccessible::Name);
        }
        QCOMPARE(headers, (QStringList{u("现使用文件名"), u("预览新文件名"), u("属性"), u("状态")}));
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), u("甲"));
        QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), u(".txt"));
        QVERIFY(table->cellAt(0, 0)->state().checkable);
        QVERIFY(table->cellAt(0, 0)->state().checked);
        QVERIFY(!table->cellAt(1, 0)->state().checked);
        // Nothing of the working columns anywhere in the list's tree.
        for (int i = 0; i < list->childCount(); ++i) {
            const QString t = list->child(i)->text(QAccessible::Name);
            QVERIFY2(!t.contains(u("hidden-folder")) && t != u("甲.txt") && !t.startsWith(u("自动备份")) &&
                         t != u("备份信息路劲"),
                     qPrintable(t));
        }
        QCOMPARE(test::cell(w.list(), 0, ColFolder), Text("/srv/hidden-folder/"));
    }

    void theLogReadsAsAReadOnlyText() {
        MainWindow w;
        loadRows(w.list(), QByteArray("/tmp/"), {"a.txt", "b.txt"});
        w.controls().remove.textToRemove->setText(u("a"));
        w.controls().remove.preview->click();  // the delete preview logs a line
        w.appendLog(fromUnicode(u("第二行 😀 end\r\nthird")));
        QCoreApplication::processEvents();
        LogPanel* log = w.logPanel();
        QAccessibleInterface* a = iface(log);
        QCOMPARE(a->role(), QAccessible::EditableText);
        QVERIFY(a->state().readOnly);
        QVERIFY(a->state().multiLine);
        QAccessibleTextInterface* t = a->textInterface();
        QVERIFY(t);
        const QString all = log->toPlainText();
        QVERIFY(!all.isEmpty());
        QCOMPARE(t->characterCount(), int(all.size()));
        QCOMPARE(t->text(0, t->characterCount()), all);
        QCOMPARE(t->cursorPosition(), int(all.size()));
        // Offsets are UTF-16 units: the emoji takes two.
        const int emoji = int(all.indexOf(u("😀")));
        QCOMPARE(t->text(emoji, emoji + 2), u("😀"));
        QCOMPARE(t->text(emoji + 2, emoji + 6), u(" end"));
        int s = 0, e = 0;
        QCOMPARE(t->textAtOffset(emoji + 3, QAccessible::LineBoundary, &s, &e), u("第二行 😀 end\n"));
        QCOMPARE(t->textAtOffset(emoji, QAccessible::CharBoundary, &s, &e), u("😀"));
        QCOMPARE(e - s, 2);
        QCOMPARE(t->textAfterOffset(emoji, QAccessible::LineBoundary, &s, &e), u("third"));
        const QStringList lines = all.split(u'\n');
        QCOMPARE(t->textBeforeOffset(emoji, QAccessible::LineBoundary, &s, &e), lines[lines.size() - 3] + u'\n');
        QCOMPARE(t->textAtOffset(emoji + 3, QAccessible::WordBoundary, &s, &e), u("end"));
        t->setSelection(0, emoji, emoji + 6);
        QCOMPARE(t->selectionCount(), 1);
        t->selection(0, &s, &e);
        QCOMPARE((QPair<int, int>{s, e}), (QPair<int, int>{emoji, emoji + 6}));
        QCOMPARE(log->selectedText(), u("😀 end"));
        t->removeSelection(0);
        QCOMPARE(t->selectionCount(), 0);
        QCOMPARE(t->attributes(3, &s, &e), QString());
    }

    void theLogPointsToItsCharacters() {
        Shown s;
        s.w.appendLog(fromUnicode(u("一二三\r\nabc")));
        QCoreApplication::processEvents();
        QAccessibleTextInterface* t = iface(s.w.logPanel())->textInterface();
        for (int offset : {0, 2, 4, 6}) {
            const QRect r = t->characterRect(offset);
            QVERIFY2(r.isValid(), qPrintable(QString::number(offset)));
            QCOMPARE(t->offsetAtPoint(r.center() - QPoint(r.width() / 4, 0)), offset);
        }
        // The line at a point: the second line lies below the first.
        QVERIFY(t->characterRect(4).top() > t->characterRect(0).top());
    }

    // Tab visits every control of the current page once, in the order the
    // eye reads them, through the list and out of it, and round; Shift+Tab
    // walks back the same way.
    void tabWalksEveryControlOnceAndLeavesTheList() {
        Shown s;
        loadRows(s.w.list(), QByteArray("/tmp/"), {"a.txt", "b.txt", "c.txt"});
        s.c("载入目录按钮")->setFocus(Qt::TabFocusReason);
        QStringList forward{s.focusName()};
        for (size_t i = 0; i < std::size(kWalk); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << s.focusName();
        }
        QStringList expected;
        for (const char* n : kWalk) expected << u(n);
        expected << expected.first();
        QCOMPARE(forward, expected);

        QStringList backward{s.focusName()};
        for (size_t i = 0; i < std::size(kWalk); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << s.focusName();
        }
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(backward, expected);
    }

    void arrowsMoveWithinTheListAndARadioGroup() {
        Shown s;
        loadRows(s.w.list(), QByteArray("/tmp/"), {"a.txt", "b.txt", "c.txt"});
        QTableView* view = s.w.listView();
        QCOMPARE(s.focusName(), u("载入目录按钮"));  // the window opens with the focus on its first control
        view->setFocus(Qt::TabFocusReason);
        QCOMPARE(view->currentIndex().row(), 0);  // a current row as soon as the list has the focus
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 2);
        QCOMPARE(s.focusName(), u("超级列表框1"));
        QWidget* first = s.c("过滤保留单选框2");
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Down);
        QCOMPARE(s.focusName(), u("过滤删去单选框1"));
    }

    void pageAndPaneKeysWorkFromAnywhere() {
        Shown s;
        loadRows(s.w.list(), QByteArray("/tmp/"), {"a.txt"});
        QCOMPARE(s.tabs()->currentIndex(), 1);
        s.w.listView()->setFocus();
        QTest::keyClick(s.w.listView(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(s.tabs()->currentIndex(), 2);
        QCOMPARE(s.focusName(), u("超级列表框1"));
        s.w.logPanel()->setFocus();
        QTest::keyClick(s.w.logPanel(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(s.w.logPanel(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.tabs()->currentIndex(), 0);
        QTest::keyClick(s.w.logPanel(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.tabs()->currentIndex(), 6);  // round to the last page
        // From a control of the page that goes, the focus goes to the tabs.
        s.tabs()->setCurrentIndex(1);
        s.c("编辑框4")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(s.tabs()->currentIndex(), 2);
        QCOMPARE(s.focusName(), u("tabs"));

        // F6: the left column, the list, the log, and back where the focus was.
        s.c("开始过滤按钮1")->setFocus();
        QStringList panes;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            panes << s.focusName();
        }
        QCOMPARE(panes, (QStringList{u("超级列表框1"), u("编辑框3"), u("开始过滤按钮1")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(s.focusName(), u("编辑框3"));
    }

    void enterPressesButtonsAndPreviews() {
        Shown s;
        loadRows(s.w.list(), QByteArray("/tmp/"), {"a.txt", "b.txt"});
        s.w.list().setChecked(0, false);
        QWidget* selectAll = s.c("全选超级按钮");
        selectAll->setFocus();
        QTest::keyClick(selectAll, Qt::Key_Return);
        QVERIFY(test::checked(s.w.list(), 0));
        QCOMPARE(s.focusName(), u("全选超级按钮"));  // Enter does not move the focus
        QWidget* invert = s.c("反选超级按钮");
        invert->setFocus();
        QTest::keyClick(invert, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!test::checked(s.w.list(), 0) && !test::checked(s.w.list(), 1));
        QTest::keyClick(invert, Qt::Key_Space);
        QVERIFY(test::checked(s.w.list(), 0) && test::checked(s.w.list(), 1));

        // Enter in an edit box of a rule page: that page's preview.
        s.tabs()->setCurrentIndex(2);
        auto* prefix = static_cast<QLineEdit*>(s.c("编辑框7"));
        prefix->setFocus();
        QTest::keyClicks(prefix, u("x_"));
        QTest::keyClick(prefix, Qt::Key_Return);
        QCOMPARE(toUnicode(test::cell(s.w.list(), 1, ColNewName)), u("x_b"));
        QCOMPARE(s.focusName(), u("编辑框7"));

        // 编辑框1 reads its number as on leaving it, then previews.
        s.tabs()->setCurrentIndex(1);
        static_cast<QRadioButton*>(s.c("单选框1"))->setChecked(true);
        auto* first = static_cast<QLineEdit*>(s.c("编辑框1"));
        first->setFocus();
        QTest::keyClicks(first, u("001"));
        static_cast<QLineEdit*>(s.c("编辑框2"))->setText(u("1"));
        const qsizetype logged = s.w.logPanel()->toPlainText().size();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(first->text(), u("1"));
        QVERIFY(s.w.logPanel()->toPlainText().size() > logged);  // the delete preview ran and logged
    }

    // The list and the log show the focus in the window's own colour, also
    // with nothing in them; run again at other scale factors by CTest.
    void focusShowsOnTheListAndTheLog() {
        Shown s;
        for (QWidget* target : {static_cast<QWidget*>(s.w.listView()), static_cast<QWidget*>(s.w.logPanel())}) {
            target->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            auto* ring = s.w.findChild<FocusRing*>();
            QVERIFY(ring);
            QTRY_VERIFY(ring->isVisible());
            QCOMPARE(ring->geometry(), target->geometry());
            const QImage img = s.w.grab().toImage();
            const qreal dpr = img.devicePixelRatio();
            const QPoint edge = target->geometry().topLeft() + QPoint(target->width() / 2, 0);
            QCOMPARE(img.pixelColor(QPoint(int(edge.x() * dpr), int(edge.y() * dpr) + 1)).rgb(),
                     FocusRing::colour().rgb());
        }
        s.c("载入目录按钮")->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!s.w.findChild<FocusRing*>()->isVisible());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
