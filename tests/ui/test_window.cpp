// The main window: every control against the window's tables, the pages,
// the look, layout on resize, radio groups, input rules, Esc, the file list
// view and the selection commands through their buttons.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "Click.h"
#include "ControlByName.h"
#include "ListCells.h"
#include "app/ControlTable.h"
#include "app/InputRules.h"
#include "app/Layout.h"
#include "app/MainWindow.h"
#include "app/SpinButton.h"
#include "filelist/AutoSize.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// Every named control as the window's tables give it. Container: "" is the
// window, a page caption is that page of 高级选择夹1 (places relative to the
// tab control, tab strip included), any other name is a group box. Checked:
// 1 or 0 for check boxes and radio buttons, -1 for the rest.
struct Expected {
    const char* name;
    const char* kind;  // class name; "transparent" is a QLabel without a background
    const char* container;
    const char* caption;
    int x, y, w, h;
    int checked;
};

const Expected kControls[] = {
    {"分组框1", "QGroupBox", "", "文件夹选择", 8, 8, 288, 576, -1},   // height after the first pass (552 before)
    {"超级列表框1", "QTableView", "", "", 297, 14, 591, 457, -1},     // 466 high before the first pass
    {"编辑框3", "kelmora::LogPanel", "", "", 296, 477, 591, 74, -1},  // 296, 488, 592 x 74 before the first pass
    {"载入目录按钮", "QPushButton", "分组框1", "载入文件目录", 12, 82, 261, 25, -1},
    {"全选超级按钮", "QPushButton", "分组框1", "全 选", 12, 112, 69, 25, -1},
    {"反选超级按钮", "QPushButton", "分组框1", "反 选", 109, 112, 69, 25, -1},
    {"超级按钮4", "QPushButton", "分组框1", "清空列表", 205, 112, 69, 25, -1},
    {"超级按钮1", "QPushButton", "分组框1", "杯具了一键还原文件名", 11, 142, 262, 25, -1},
    {"分组框2", "QGroupBox", "分组框1", "文件初级处理【可选】", 8, 175, 265, 129, -1},
    {"高级选择夹1", "QTabWidget", "分组框1", "", 7, 310, 266, 229, -1},  // 232 high before the first pass
    {"分组框3", "QGroupBox", "分组框2", "", 12, 11, 244, 75, -1},
    {"分组框4", "QGroupBox", "分组框2", "", 12, 79, 244, 48, -1},
    {"标签1", "QLabel", "分组框3", "填写扩展名：", 13, 12, 72, 16, -1},
    {"过滤编辑框", "QLineEdit", "分组框3", "", 82, 13, 43, 16, -1},
    {"标签8", "QLabel", "分组框3", "注意不要加点 ", 140, 12, 81, 16, -1},
    {"开始过滤按钮", "QPushButton", "分组框3", "开始过滤", 154, 42, 71, 21, -1},
    {"过滤保留单选框2", "QRadioButton", "分组框3", "只保留此扩展名文件", 9, 36, 137, 16, 0},
    {"过滤删去单选框1", "QRadioButton", "分组框3", "清除此扩展名文件", 9, 54, 120, 16, 0},
    {"排序单选框1", "QRadioButton", "分组框4", "将文件按创建时间排序：由远到进排序", 8, 8, 228, 16, 0},
    {"排序单选框2", "QRadioButton", "分组框4", "由近到远排序", 8, 26, 100, 16, 0},
    {"开始过滤按钮1", "QPushButton", "分组框4", "开始排序", 153, 23, 75, 21, -1},
    {"选择框2", "QCheckBox", "替换", "原名中的：", 22, 55, 92, 16, 1},
    {"替换文本编辑框", "QLineEdit", "替换", "", 117, 54, 124, 17, -1},
    {"透明标签2", "transparent", "替换", "替换为：", 33, 78, 42, 24, -1},
    {"替换文本编辑框2", "QLineEdit", "替换", "", 116, 81, 125, 17, -1},
    {"分组框5", "QGroupBox", "替换", "附选框", 8, 103, 233, 91, -1},
    {"选择框6", "QCheckBox", "分组框5", "汉字变字母", 8, 31, 88, 16, 0},
    {"选择框3", "QCheckBox", "分组框5", "原字母保留", 8, 50, 88, 16, 1},
    {"选择框4", "QCheckBox", "分组框5", "原符号保留", 8, 71, 88, 16, 1},
    {"选择框7", "QCheckBox", "分组框5", "取汉字首字母", 120, 31, 92, 16, 0},
    {"选择框5", "QCheckBox", "分组框5", "原数字保留", 120, 50, 88, 16, 1},
    {"替换预览按钮8", "QPushButton", "替换", "预 览", 49, 200, 45, 22, -1},
    {"超级按钮9", "QPushButton", "替换", "开 始", 169, 201, 45, 22, -1},
    {"单选框3", "QRadioButton", "删除", "删除文件名中的：", 8, 49, 120, 16, 1},
    {"编辑框4", "QLineEdit", "删除", "", 128, 49, 121, 16, -1},
    {"单选框4", "QRadioButton", "删除", "删除：", 8, 69, 56, 16, 0},
    {"编辑框5", "QLineEdit", "删除", "", 72, 68, 84, 16, -1},
    {"标签2", "QLabel", "删除", "以后的所有字符", 167, 68, 90, 16, -1},
    {"单选框12", "QRadioButton", "删除", "删除：", 8, 89, 62, 16, 0},
    {"编辑框6", "QLineEdit", "删除", "", 72, 88, 81, 16, -1},
    {"标签3", "QLabel", "删除", "以前的所有字符", 168, 88, 90, 16, -1},
    {"单选框8", "QRadioButton", "删除", "删除所有英文字母", 8, 106, 127, 16, 0},
    {"单选框9", "QRadioButton", "删除", "删除所有汉字", 8, 123, 96, 16, 0},
    {"单选框10", "QRadioButton", "删除", "删除所有数字", 8, 141, 96, 16, 0},
    {"单选框11", "QRadioButton", "删除", "删除所有符号", 8, 158, 96, 16, 0},
    {"单选框1", "QRadioButton", "删除", "从", 8, 177, 32, 16, 0},
    {"编辑框1", "QLineEdit", "删除", "", 40, 177, 24, 16, -1},
    {"调节器1", "kelmora::SpinButton", "删除", "", 64, 177, 16, 16, -1},
    {"标签6", "QLabel", "删除", "字符到", 80, 176, 40, 16, -1},
    {"编辑框2", "QLineEdit", "删除", "", 118, 177, 24, 16, -1},
    {"调节器2", "kelmora::SpinButton", "删除", "", 142, 177, 16, 16, -1},
    {"标签7", "QLabel", "删除", "字符删除", 161, 177, 55, 16, -1},
    {"超级按钮11", "QPushButton", "删除", "预 览", 56, 204, 45, 22, -1},
    {"超级按钮12", "QPushButton", "删除", "开 始", 176, 203, 45, 22, -1},
    {"单选框15", "QRadioButton", "添加", "文件名前加：", 7, 49, 97, 16, 1},
    {"编辑框7", "QLineEdit", "添加", "", 106, 49, 143, 16, -1},
    {"单选框16", "QRadioButton", "添加", "文件名后加：", 7, 69, 97, 16, 0},
    {"编辑框8", "QLineEdit", "添加", "", 106, 69, 143, 16, -1},
    {"单选框17", "QRadioButton", "添加", "在字符：", 8, 92, 72, 16, 0},
    {"编辑框9", "QLineEdit", "添加", "", 82, 91, 55, 16, -1},
    {"标签4", "QLabel", "添加", "后添加", 141, 91, 44, 16, -1},
    {"编辑框10", "QLineEdit", "添加", "", 185, 92, 65, 16, -1},
    {"单选框18", "QRadioButton", "添加", "在字符：", 8, 116, 73, 16, 0},
    {"编辑框11", "QLineEdit", "添加", "", 82, 115, 55, 16, -1},
    {"标签5", "QLabel", "添加", "前添加", 141, 115, 44, 16, -1},
    {"编辑框12", "QLineEdit", "添加", "", 185, 116, 65, 16, -1},
    {"超级按钮14", "QPushButton", "添加", "预 览", 48, 192, 45, 22, -1},
    {"超级按钮15", "QPushButton", "添加", "开 始", 176, 193, 45, 22, -1},
    {"标签9", "QLabel", "排序", "起始位置", 7, 61, 50, 16, -1},
    {"编辑框13", "QLineEdit", "排序", "", 58, 61, 36, 16, -1},
    {"单选框2", "QRadioButton", "排序", "将数字添加文件名前", 5, 88, 128, 16, 1},
    {"单选框5", "QRadioButton", "排序", "将数字添加文件名后", 5, 109, 128, 16, 0},
    {"选择框1", "QCheckBox", "排序", "字母与原名之间是否使用分隔符", 6, 129, 195, 16, 0},
    {"选择框8", "QCheckBox", "排序", "编号自动补位", 6, 149, 96, 16, 0},
    {"超级按钮17", "QPushButton", "排序", "预 览", 56, 194, 45, 22, -1},
    {"超级按钮18", "QPushButton", "排序", "开 始", 168, 193, 45, 22, -1},
    {"透明标签1", "transparent", "属性更改", "注意：\r\n更改文件扩展名，可能会造成原文件无法正常运行！", 8, 42, 208, 48,
     -1},
    {"标签11", "QLabel", "属性更改", "统一将扩展名更改为：", 16, 98, 120, 16, -1},
    {"编辑框15", "QLineEdit", "属性更改", "", 144, 98, 35, 16, -1},
    {"替换预览按钮1", "QPushButton", "属性更改", "预 览", 96, 149, 45, 22, -1},
    {"改名记录列表框", "QTableView", "工具箱", "", 8, 42, 250, 134, -1},
    {"改名记录文件夹标签", "QLabel", "工具箱", "", 8, 180, 250, 16, -1},
    {"撤销改名按钮", "QPushButton", "工具箱", "撤销所选改名", 12, 200, 100, 22, -1},
    {"清空记录按钮", "QPushButton", "工具箱", "清空记录", 176, 200, 70, 22, -1},
    {"编辑框14", "QPlainTextEdit", "关于", "", 9, 42, 248, 176, -1},  // its text: aboutPage()
};

const char* const kPages[] = {"替换", "删除", "添加", "排序", "属性更改", "工具箱", "关于"};

QString u(const char* s) { return QString::fromUtf8(s); }

QString captionOf(QWidget* c) {
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return p->toPlainText();
    return QString();
}

// A shown window, laid out as the user first sees it.
struct Shown {
    MainWindow w;
    Shown() {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) qWarning("window not exposed");
    }
    template <class T = QWidget>
    T* c(const char* name) {
        T* found = control<T>(w, name);
        if (!found) qWarning("no control %s", name);
        return found;
    }
    QTabWidget* tabs() { return c<QTabWidget>("高级选择夹1"); }
};

QImage grabOf(QWidget* c) { return c->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of an image have exactly this colour.
int countColour(const QImage& img, QColor colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row of kControls becomes one data row, named after the control and carrying only its
    // index, so a failure names the control that failed.
    void everyControlAsInTheTables_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kControls)); ++i) QTest::newRow(kControls[i].name) << i;
    }
    // Builds a fresh shown window for every row. The checks run in this order: kind, container,
    // place relative to the origin, caption, then checked state.
    void everyControlAsInTheTables() {
        QFETCH(int, row);
        const Expected& e = kControls[row];
        Shown s;
        // s.c only warns when the name is missing and returns null, so the QVERIFY is what stops
        // the row before c is dereferenced.
        QWidget* c = s.c(e.name);
        QVERIFY(c);

        // A "transparent" row is checked as a QLabel that does not fill its own background, so the
        // colour behind it shows through.
        const bool transparent = qstrcmp(e.kind, "transparent") == 0;
        QVERIFY2(c->inherits(transparent ? "QLabel" : e.kind), c->metaObject()->className());
        if (transparent) QVERIFY(!c->autoFillBackground());

        // Container, and the widget the place is measured from.
        QWidget* origin = nullptr;
        const QString container = u(e.container);
        // indexOf gives the tab index for a page caption, because kPages is in tab order. For ""
        // and for group-box names it gives -1. The empty case is tested first, so -1 only ever
        // selects the group-box branch.
        const int page = QList<QString>{std::begin(kPages), std::end(kPages)}.indexOf(container);
        if (container.isEmpty()) {
            QCOMPARE(c->parentWidget(), static_cast<QWidget*>(&s.w));
            origin = &s.w;
        } else if (page >= 0) {
            QCOMPARE(s.tabs()->tabText(page), container);
            QVERIFY(s.tabs()->widget(page)->isAncestorOf(c));
            // Directly on the page, not inside a group box of it.
            QVERIFY(!qobject_cast<QGroupBox*>(c->parentWidget()));
            // Places on pages are measured from the whole tab control, so the tab strip height is
            // part of y. For example, 单选框3 at y 49 sits 49 pixels below the top of 高级选择夹1, not
            // below the top of the page.
            origin = s.tabs();
            // The page is made current and events are processed before measuring. Without this, a
            // page that has never been shown could report stale geometry.
            s.tabs()->setCurrentIndex(page);  // a page is laid out when shown
            QCoreApplication::processEvents();
        } else {
            // For a group-box container the direct parent must carry that object name, so a
            // control nested one box deeper fails here.
            QCOMPARE(c->parentWidget()->objectName(), container);
            origin = c->parentWidget();
        }
        // mapTo walks up through every parent to the origin, so nested boxes add up. The size
        // comes from the widget itself, and the result must equal the table's x, y, w and h
        // exactly.
        QCOMPARE(QRect(c->mapTo(origin, QPoint(0, 0)), c->size()), QRect(e.x, e.y, e.w, e.h));

        QString caption = u(e.caption);
        // Table captions keep the "\r\n" pair, while the widget holds a single "\n". Only the
        // expected side is converted before comparing.
        caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The About text is checked on its own; the history's folder label
        // shows the folder of the batch selected in the history.
        if (qstrcmp(e.name, "编辑框14") != 0 && qstrcmp(e.name, "改名记录文件夹标签") != 0)
            QCOMPARE(captionOf(c), caption);

        auto* b = qobject_cast<QAbstractButton*>(c);
        // Only rows with checked set to 0 or 1 reach this block. Such a control must be a
        // checkable button whose state matches, so a plain QPushButton listed with a state fails.
        if (e.checked >= 0) {
            QVERIFY(b && b->isCheckable());
            QCOMPARE(b->isChecked(), e.checked == 1);
        }
    }

    // The window is built but never shown, because only the object tree is inspected. Every named
    // widget of a control-like class must appear in kControls.
    void noControlBeyondTheTables() {
        MainWindow w;
        QSet<QString> known;
        for (const Expected& e : kControls) known.insert(u(e.name));
        for (QWidget* c : w.findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's own "qt_"-prefixed internals are ignored, so helper widgets
            // created inside views or spin buttons do not have to be listed.
            const bool named = !c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_"));
            // The filter covers buttons, edits, labels, group boxes, scroll areas (which include
            // table views and text edits) and SpinButton. Widgets of any other class pass whatever
            // their name.
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                                 qobject_cast<QLabel*>(c) || qobject_cast<QGroupBox*>(c) ||
                                 qobject_cast<QAbstractScrollArea*>(c) || qobject_cast<SpinButton*>(c);
            if (named && control && c->parentWidget()->inherits("QTabBar")) continue;  // its scroll arrows
            if (named && control) QVERIFY2(known.contains(c->objectName()), qPrintable(c->objectName()));
        }
    }

    // Checks the state straight after show: the title, the outer size with its frame, the centred
    // position, the seven tab captions, and the empty list and log.
    void windowAtStart() {
        Shown s;
        QCOMPARE(s.w.windowTitle(), u("Kelmora  1.0.0.1"));
        // frameGeometry includes the window frame, so 909 x 594 is the outer size rather than the
        // client area.
        QCOMPARE(s.w.frameGeometry().size(), QSize(909, 594));
        // Centred on the primary screen (this platform's screen may be narrower
        // than the window, and it does not place windows beyond the left edge).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centring uses integer halves. On a 1920 x 1080 screen at the origin, for example, the
        // top is (1080 - 594) / 2 = 243 and the left is (1920 - 909) / 2 = 505.
        QCOMPARE(s.w.frameGeometry().top(), screen.y() + (screen.height() - 594) / 2);
        if (screen.width() >= 909) QCOMPARE(s.w.frameGeometry().left(), screen.x() + (screen.width() - 909) / 2);
        QCOMPARE(s.tabs()->count(), 7);
        for (int i = 0; i < 7; ++i) QCOMPARE(s.tabs()->tabText(i), u(kPages[i]));
        // Index 1 is 删除 in kPages, so the window opens on the second page.
        QCOMPARE(s.tabs()->currentIndex(), 1);
        QCOMPARE(s.w.list().count(), 0);
        QVERIFY(s.w.logPanel()->toPlainText().isEmpty());
        // Page 工具箱 holds the history of renames and its two buttons.
        QWidget* toolbox = s.tabs()->widget(5);
        QStringList named;
        for (QWidget* c : toolbox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            for (QWidget* control : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                named << control->objectName();
        // Sorting makes the comparison independent of creation order. The expected list is written
        // already sorted.
        named.sort();
        QCOMPARE(named,
                 QStringList({u("撤销改名按钮"), u("改名记录列表框"), u("改名记录文件夹标签"), u("清空记录按钮")}));
    }

    void tabStripFitsAndUsesASongFace() {
        Shown s;
        QTabBar* bar = s.tabs()->tabBar();
        // All seven tabs visible: no scroll arrows, the last tab inside the control.
        for (QToolButton* arrow : bar->findChildren<QToolButton*>()) QVERIFY(!arrow->isVisible());
        // tabRect(6) is the last of the seven tabs. Its right edge must lie inside the tab
        // control's width, and the first tab must start at x 0.
        QVERIFY2(bar->tabRect(6).right() < s.tabs()->width(), qPrintable(QString::number(bar->tabRect(6).right())));
        QCOMPARE(bar->tabRect(0).left(), 0);
        // The page controls begin 42 pixels down; the strip ends above them.
        QVERIFY(bar->mapTo(s.tabs(), QPoint(0, bar->height())).y() < 42);
        // QFontInfo reports the font actually resolved, not the one asked for. A missing family
        // therefore shows up as a different family name.
        const QFontInfo face(bar->font());
        QCOMPARE(face.pixelSize(), 12);
        const QStringList songFaces = {u("SimSun"), u("AR PL UMing CN"), u("AR PL UMing TW")};
        bool installed = false;
        // The first check fails with an install hint when none of the faces exists. The second
        // then requires that the strip really resolved to one of them.
        for (const QString& f : songFaces) installed |= QFontDatabase::hasFamily(f);
        QVERIFY2(installed, "no Song-style CJK face installed (tools/deps.sh installs fonts-arphic-uming)");
        QVERIFY2(songFaces.contains(face.family()), qPrintable(face.family()));
        // The controls on the pages keep the program's font.
        const QString programFace = QFontInfo(s.c("标签1")->font()).family();
        QVERIFY(programFace != face.family());
        for (const char* name : {"单选框3", "选择框1", "标签11", "编辑框4", "超级按钮11"})
            QCOMPARE(QFontInfo(s.c(name)->font()).family(), programFace);
    }

    // Fixed-size captions are not cut off, in width or in height.
    void captionsFitTheirControls() {
        Shown s;
        for (const Expected& e : kControls) {
            QWidget* c = s.c(e.name);
            // Only single-line captions are measured here: check boxes, radio buttons and labels
            // without word wrap. Buttons, edits and wrapped labels are skipped.
            const bool oneLine = qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c) ||
                                 (qobject_cast<QLabel*>(c) && !static_cast<QLabel*>(c)->wordWrap());
            if (!oneLine || qstrcmp(e.name, "透明标签2") == 0) continue;  // see below
            // The style's box and spacing plus the text's width; the font's line height.
            const QSize need(c->sizeHint().width(), c->fontMetrics().height());
            QVERIFY2(need.height() <= c->height() && need.width() <= c->width(),
                     qPrintable(QStringLiteral("%1 needs %2x%3").arg(u(e.name)).arg(need.width()).arg(need.height())));
        }
        // "替换为：" is 48 pixels wide in a 42-pixel label; the colon's ink
        // lies in the left half of its cell and still shows.
        const QImage label2 = grabOf(s.c("透明标签2"));
        int ink = 0;
        // x runs from 36 to 41, the rightmost six columns of the 42-pixel label. A pixel with
        // qGray below 128 counts as ink, so any dark pixel there shows the colon was drawn.
        for (int x = 36; x < 42; ++x)
            for (int y = 0; y < label2.height(); ++y) ink += qGray(label2.pixel(x, y)) < 128;
        QVERIFY(ink > 0);
        // The warning wraps and keeps its whole text within its height.
        auto* warning = s.c<QLabel>("透明标签1");
        QVERIFY(warning->wordWrap());
        // heightForWidth at the label's own width gives the height that wrapped text needs. It
        // must not exceed the fixed 48 pixels.
        QVERIFY(warning->heightForWidth(warning->width()) <= warning->height());
        QCOMPARE(s.c<QLabel>("透明标签1")->text().count(u'\n'), 1);  // two lines
    }

    // Each colour is read from a fresh grab, because hover and focus change how a button paints.
    // QTRY_COMPARE polls until the repaint lands or the timeout runs out.
    void coloursOfButtonsLabelsAndPages() {
        Shown s;
        auto* button = s.c<QPushButton>("全选超级按钮");
        // The point (4, 4) is read for the fill colour in the normal, hovered and focused states.
        const QPoint inside(4, 4);  // away from the caption and the border
        QCOMPARE(grabOf(button).pixelColor(inside), QColor(216, 228, 231));
        // A flat one-pixel border.
        const QColor border = grabOf(button).pixelColor(0, inside.y());
        QVERIFY(border != QColor(216, 228, 231));
        QCOMPARE(grabOf(button).pixelColor(1, inside.y()), QColor(216, 228, 231));
        QCOMPARE(grabOf(button).pixelColor(button->width() - 1, inside.y()), border);
        QTest::mouseMove(button, inside);
        QTRY_COMPARE(grabOf(button).pixelColor(inside), QColor(64, 128, 128));
        // Moving the mouse to the window's corner ends the hover, so the fill must return to its
        // normal colour before the focus check.
        QTest::mouseMove(&s.w, QPoint(1, 1));
        QTRY_COMPARE(grabOf(button).pixelColor(inside), QColor(216, 228, 231));
        // The window is activated first, because focus set inside an inactive window does not
        // count as hasFocus and the focused colour would never show.
        s.w.activateWindow();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(grabOf(button).pixelColor(inside), QColor(205, 175, 205));

        // Page controls are drawn on white, those of 分组框3 on the window's colour.
        const QImage window = grabOf(&s.w);
        // Samples one pixel two columns in from the control's right edge in its top row, mapped
        // into window coordinates.
        auto at = [&](const char* name) {
            QWidget* c = s.c(name);
            return window.pixelColor(c->mapTo(&s.w, QPoint(c->width() - 2, 1)));
        };
        QCOMPARE(at("单选框3"), QColor(Qt::white));
        QCOMPARE(at("标签2"), QColor(Qt::white));
        QWidget* box3 = s.c("分组框3");
        // This point inside 分组框3 is taken as the box's own background. It must differ from white,
        // and the radio buttons in 分组框3 and 分组框4 must match it.
        const QColor boxColour = window.pixelColor(box3->mapTo(&s.w, QPoint(235, 30)));  // no control there
        QVERIFY(boxColour != QColor(Qt::white));
        QCOMPARE(at("过滤保留单选框2"), boxColour);
        QCOMPARE(at("排序单选框2"), boxColour);

        // Coloured captions, and the colour stays with its own control.
        QVERIFY(countColour(grabOf(s.c("标签8")), QColor(255, 0, 0)) > 0);
        QCOMPARE(countColour(grabOf(s.c("标签1")), QColor(255, 0, 0)), 0);
        auto* box2 = s.c<QGroupBox>("分组框2");
        // Only the top 12 rows of 分组框2 are searched, the band holding its title, so colours of
        // child controls further down cannot satisfy the check.
        QVERIFY(countColour(grabOf(box2).copy(0, 0, box2->width(), 12), QColor(88, 48, 224)) > 0);
        QCOMPARE(countColour(grabOf(s.c("标签1")), QColor(88, 48, 224)), 0);
        // Index 4 is 属性更改. Switching to it makes 透明标签1 visible before it is grabbed.
        s.tabs()->setCurrentIndex(4);
        QVERIFY(countColour(grabOf(s.c("透明标签1")), QColor(0, 0, 255)) > 0);
    }

    // Each row gives an outer size and the geometry then expected. At the start the list height
    // 457 plus the log height 74 plus 45 equals the box height 576, and the log's y is the list
    // height plus 20.
    void layoutOnResize_data() {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<bool>("byWindow");  // resize the window, or call the layout directly
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<QSize>("listSize");
        QTest::addColumn<QRect>("log");
        QTest::addColumn<int>("tabsHeight");
        QTest::newRow("start") << QSize(909, 594) << true << 576 << QSize(591, 457) << QRect(296, 477, 591, 74) << 229;
        // Adding 100 to the outer width widens only the list and the log: 591 + 100 = 691.
        QTest::newRow("100 wider") << QSize(1009, 594) << true << 576 << QSize(691, 457) << QRect(296, 477, 691, 74)
                                   << 229;
        // Adding 100 to the outer height adds 100 to the box (676), the list (557), the log's y
        // (577) and the tab control (329).
        QTest::newRow("100 taller") << QSize(909, 694) << true << 676 << QSize(591, 557) << QRect(296, 577, 591, 74)
                                    << 329;
        // With a tiny outer size every derived size bottoms out at 0. The log's y is then 0 + 20 =
        // 20 and its width 0, while its height stays 74.
        QTest::newRow("tiny: sizes clamp to 0")
            << QSize(300, 10) << true << 0 << QSize(0, 0) << QRect(296, 20, 0, 74) << 0;
        // At the top end sizes stop at 32627. The list height is 32627 - 119 = 32508, and the log
        // sits at y 32508 + 20 = 32528. This row calls layoutForOuterSize instead of resizing the
        // real window.
        QTest::newRow("huge: sizes clamp to 32627")
            << QSize(40000, 40000) << false << 32627 << QSize(32627, 32627 - 74 - 45)
            << QRect(296, 32627 - 74 - 45 + 20, 32627, 74) << 32627;
    }
    void layoutOnResize() {
        QFETCH(QSize, outer);
        QFETCH(bool, byWindow);
        QFETCH(int, boxHeight);
        QFETCH(QSize, listSize);
        QFETCH(QRect, log);
        QFETCH(int, tabsHeight);
        Shown s;
        if (byWindow) {
            // The frame is the difference between the outer and the client size. Resizing the
            // client to outer minus frame therefore gives exactly the outer size, which
            // QTRY_COMPARE then waits for.
            const QSize frame = s.w.frameGeometry().size() - s.w.size();
            s.w.resize(outer - frame);
            QTRY_COMPARE(s.w.frameGeometry().size(), outer);
        } else {
            layoutForOuterSize(s.w, outer);
        }
        // Only these four controls follow the size. The two fixed checks below show that their
        // neighbours do not move.
        QCOMPARE(s.c("分组框1")->geometry(), QRect(8, 8, 288, boxHeight));
        QCOMPARE(s.c("超级列表框1")->geometry(), QRect(QPoint(297, 14), listSize));
        QCOMPARE(s.c("编辑框3")->geometry(), log);
        QCOMPARE(s.c("高级选择夹1")->geometry(), QRect(7, 310, 266, tabsHeight));
        // Everything else keeps its place.
        QCOMPARE(s.c("载入目录按钮")->geometry(), QRect(12, 82, 261, 25));
        QCOMPARE(s.c("分组框2")->geometry(), QRect(8, 175, 265, 129));
    }

    // After maximising and restoring, the four resizing controls must be back at their starting
    // geometry, which means the layout runs again on the way back.
    void maximiseAndRestoreGiveTheLayoutBack() {
        Shown s;
        // These are the controls that layoutOnResize shows following the outer size.
        const char* const following[] = {"分组框1", "超级列表框1", "编辑框3", "高级选择夹1"};
        QList<QRect> before;
        for (const char* n : following) before << s.c(n)->geometry();
        s.w.showMaximized();
        QTRY_VERIFY(s.w.isMaximized());
        s.w.showNormal();
        QTRY_COMPARE(s.w.frameGeometry().size(), QSize(909, 594));
        QList<QRect> after;
        for (const char* n : following) after << s.c(n)->geometry();
        QCOMPARE(after, before);
    }

    void radioGroupsFollowTheirContainers() {
        Shown s;
        // The five groups list every radio button of each container. 8 + 4 + 2 + 2 + 2 = 18, which
        // the count below requires, so no radio button may sit outside these groups.
        const QList<QStringList> groups = {
            {u("单选框3"), u("单选框4"), u("单选框12"), u("单选框8"), u("单选框9"), u("单选框10"), u("单选框11"),
             u("单选框1")},
            {u("单选框15"), u("单选框16"), u("单选框17"), u("单选框18")},
            {u("单选框2"), u("单选框5")},
            {u("过滤保留单选框2"), u("过滤删去单选框1")},
            {u("排序单选框1"), u("排序单选框2")},
        };
        QCOMPARE(s.w.findChildren<QRadioButton*>().size(), 18);  // no radio button outside these groups
        // Snapshots the checked state of all 18 radio buttons, keyed by name.
        auto states = [&] {
            QMap<QString, bool> m;
            for (const QStringList& g : groups)
                for (const QString& n : g) m[n] = s.w.findChild<QRadioButton*>(n)->isChecked();
            return m;
        };
        for (const QStringList& group : groups) {
            for (const QString& name : group) {
                // Expected after the click: only the clicked button is checked within its own
                // group, and every other group keeps its state.
                QMap<QString, bool> expected = states();
                for (const QString& n : group) expected[n] = n == name;
                auto* r = s.w.findChild<QRadioButton*>(name);
                // The page resets to 替换 first. Only a page holding r is then made current, so
                // buttons in the group boxes outside the tab control are clicked with the first
                // page showing.
                s.tabs()->setCurrentWidget(s.tabs()->widget(0));
                for (int p = 0; p < 7; ++p)
                    if (s.tabs()->widget(p)->isAncestorOf(r)) s.tabs()->setCurrentIndex(p);
                // The click lands at x 6, halfway down, which aims at the indicator at the left of
                // the button rather than the middle of its caption.
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                QCOMPARE(states(), expected);
            }
        }
    }

    // Each row names an edit, the characters typed into it, the text expected right after typing,
    // and the text expected once the focus leaves.
    void typingRules_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("afterTyping");
        QTest::addColumn<QString>("afterFocusLoss");
        QTest::newRow("编辑框2 refuses a letter") << u("编辑框2") << u("a") << ""
                                                  << "";
        // In 编辑框2, typing "1a-2 中3" keeps only the digits and the minus, giving "1-23". Nothing is
        // rewritten when the focus leaves.
        QTest::newRow("编辑框2 digits and minus") << u("编辑框2") << u("1a-2 中3") << u("1-23") << u("1-23");
        QTest::newRow("编辑框13 refuses a letter") << u("编辑框13") << u("x9") << u("9") << u("9");
        QTest::newRow("编辑框13 minus") << u("编辑框13") << u("-") << u("-") << u("-");
        // 编辑框1 accepts the typed text as it is and rewrites it on focus loss. "007" becomes "7",
        // "0" becomes empty, and "12-3" stops at the second minus to give "12".
        QTest::newRow("编辑框1 007") << u("编辑框1") << u("007") << u("007") << u("7");
        QTest::newRow("编辑框1 0 gives empty") << u("编辑框1") << u("0") << u("0") << "";
        // Values beyond the 32-bit range are clamped to 2147483647 or -2147483648 when the focus
        // leaves.
        QTest::newRow("编辑框1 clamps high") << u("编辑框1") << u("99999999999") << u("99999999999") << u("2147483647");
        QTest::newRow("编辑框1 clamps low")
            << u("编辑框1") << u("-99999999999") << u("-99999999999") << u("-2147483648");
        QTest::newRow("编辑框1 stops at a second minus") << u("编辑框1") << u("12-3") << u("12-3") << u("12");
        QTest::newRow("编辑框1 lone minus") << u("编辑框1") << u("-") << u("-") << "";
        QTest::newRow("other boxes take any text") << u("编辑框4") << u("a 中-1") << u("a 中-1") << u("a 中-1");
    }
    void typingRules() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, afterTyping);
        QFETCH(QString, afterFocusLoss);
        Shown s;
        // focusOn makes the page holding the box current before giving it the focus, since a
        // widget on a hidden page cannot take the focus.
        auto* edit = focusOn(s, box);
        type(edit, typed);
        QCOMPARE(edit->text(), afterTyping);
        // Moving the focus to a button on the window's own container triggers the focus-out
        // rewriting. QTRY_VERIFY waits until the focus has actually left.
        s.c("载入目录按钮")->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), afterFocusLoss);
    }

    // Checks that editing keys and pasting bypass the per-character filter that typingRules shows,
    // and that focus-out rewriting is skipped in the two cases tested at the end.
    void controlKeysAndPasteAreNotFiltered() {
        Shown s;
        auto* edit = focusOn(s, u("编辑框2"));
        type(edit, u("123"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), u("12"));
        // Delete comes with the character 0x7F, as X11 sends it.
        edit->setCursorPosition(0);
        // A Delete press that carries the text 0x7F must still act as Delete. With the cursor at
        // 0, "12" loses its first character and becomes "2".
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
        QApplication::sendEvent(edit, &del);
        QCOMPARE(edit->text(), u("2"));
        edit->clear();
        // A paste into 编辑框2 keeps " +42x" whole, even though the space, the plus and the letter
        // would all be refused if typed.
        QGuiApplication::clipboard()->setText(u(" +42x"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), u(" +42x"));
        // No length limit: a long paste is kept whole.
        auto* free = focusOn(s, u("编辑框4"));
        // 40000 characters is more than QLineEdit's default maxLength of 32767, so keeping the
        // full size shows that the limit on this box has been raised.
        const QString longText(40000, QChar(u'长'));
        QGuiApplication::clipboard()->setText(longText);
        QTest::keyClick(free, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(free->text().size(), longText.size());
        // The clipboard is set back to a short text, so the paste into 编辑框1 below gets " +42x" and
        // not the 40000-character string.
        QGuiApplication::clipboard()->setText(u(" +42x"));

        // A pasted text in 编辑框1 is read as a number when the focus leaves.
        auto* whole = focusOn(s, u("编辑框1"));
        QTest::keyClick(whole, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(whole->text(), u(" +42x"));
        s.c("编辑框4")->setFocus();
        // " +42x" is read the way wholeNumberReading shows: the leading blank and plus are skipped
        // and reading stops at "x", giving "42".
        QTRY_COMPARE(whole->text(), u("42"));

        // A context menu taking the focus for a moment leaves the text alone.
        focusOn(s, u("编辑框1"));
        whole->setText(u("-"));
        // A lone "-" would become empty on an ordinary focus loss, as the typingRules row shows.
        // With PopupFocusReason the text must stay as it is.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(whole, &popup);
        QCOMPARE(whole->text(), u("-"));
        whole->setText(u("42"));

        // A text that is already its own number is not rewritten.
        focusOn(s, u("编辑框1"));
        // "42" is already in its normal form, so leaving the box must emit no textChanged at all,
        // not even one that sets the same text again.
        QSignalSpy rewritten(whole, &QLineEdit::textChanged);
        s.c("编辑框4")->setFocus();
        QTRY_VERIFY(!whole->hasFocus());
        QCOMPARE(rewritten.count(), 0);
    }

    void inputMethodTextIsFilteredToo() {
        Shown s;
        auto* edit = focusOn(s, u("编辑框13"));
        // Sends text committed by an input method. This path does not go through key events, so
        // the filter has to handle it on its own.
        auto commit = [&](const QString& text) {
            QInputMethodEvent e;
            e.setCommitString(text);
            QApplication::sendEvent(edit, &e);
        };
        // 编辑框13 refuses "中" exactly as it refuses a typed letter, and accepts "12".
        commit(u("中"));
        QCOMPARE(edit->text(), QString());
        commit(u("12"));
        QCOMPARE(edit->text(), u("12"));
        // 编辑框7 has no character rule, so committed Chinese text is kept.
        auto* free = focusOn(s, u("编辑框7"));
        QInputMethodEvent e;
        e.setCommitString(u("中文"));
        QApplication::sendEvent(free, &e);
        QCOMPARE(free->text(), u("中文"));
    }

    // These rows call normalisedWholeNumber directly, the same reading 编辑框1 shows on focus loss. A
    // value of zero and text without digits both give an empty string.
    void wholeNumberReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("leading blanks and plus") << u(" \t+15abc") << u("15");
        QTest::newRow("no digits") << u("abc") << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("minus zero") << u("-0") << "";
        QTest::newRow("largest") << u("2147483647") << u("2147483647");
        QTest::newRow("one above") << u("2147483648") << u("2147483647");
        QTest::newRow("smallest") << u("-2147483648") << u("-2147483648");
        QTest::newRow("one below") << u("-2147483649") << u("-2147483648");
        QTest::newRow("many leading zeros") << u("0000000000000000000000012") << u("12");
        // A blank after the sign ends the number before any digit, so "- 5" gives an empty string
        // and not "-5".
        QTest::newRow("blank after sign ends it") << u("- 5") << "";
    }
    void wholeNumberReading() {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(normalisedWholeNumber(text), number);
    }

    void spinButtonsChangeNothing() {
        Shown s;
        auto* e1 = s.c<QLineEdit>("编辑框1");
        auto* e2 = s.c<QLineEdit>("编辑框2");
        e1->setText(u("5"));
        e2->setText(u("7"));
        // No QAbstractSpinBox exists anywhere in the window, so the two SpinButton controls are
        // the only spinners.
        QVERIFY(s.w.findChildren<QAbstractSpinBox*>().isEmpty());
        for (const char* name : {"调节器1", "调节器2"}) {
            auto* spin = s.c<SpinButton>(name);
            QVERIFY(spin->isVisible());
            // Each arrow must be visible and gets one click. Afterwards both edits must still hold
            // "5" and "7", so neither click changed them.
            for (QToolButton* arrow : {spin->upArrow(), spin->downArrow()}) {
                QVERIFY(arrow->isVisible());
                QTest::mouseClick(arrow, Qt::LeftButton);
            }
        }
        QCOMPARE(e1->text(), u("5"));
        QCOMPARE(e2->text(), u("7"));
    }

    void escClosesFromEveryControl() {
        Shown s;
        // Collects every table control that accepts the focus, plus the tab bar. The count must
        // exceed 50, so a change that quietly removes focus from most controls fails here.
        QList<QWidget*> focusable;
        for (const Expected& e : kControls) {
            QWidget* c = s.c(e.name);
            if (c->focusPolicy() != Qt::NoFocus) focusable << c;
        }
        focusable << s.tabs()->tabBar();
        QVERIFY(focusable.size() > 50);
        // Esc hides the window, so each pass shows it again and waits for exposure before the next
        // control is tried.
        for (QWidget* c : focusable) {
            s.w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&s.w));
            for (int p = 0; p < 7; ++p)
                if (s.tabs()->widget(p)->isAncestorOf(c)) s.tabs()->setCurrentIndex(p);
            s.w.activateWindow();
            c->setFocus();
            // QTRY_VERIFY2 waits for the focus and names the control if it never arrives.
            QTRY_VERIFY2(c->hasFocus(), qPrintable(c->objectName()));
            QTest::keyClick(c, Qt::Key_Escape);
            // The window must already be hidden right after the key click, with no waiting.
            QVERIFY2(!s.w.isVisible(), qPrintable(c->objectName()));
        }
    }

    void enterKeepsTheFocus() {
        Shown s;
        for (const char* name : {"编辑框4", "编辑框1", "全选超级按钮", "单选框3"}) {
            QWidget* c = s.c(name);
            s.w.activateWindow();
            c->setFocus();
            QTRY_VERIFY(c->hasFocus());
            // Both the main Return key and the keypad Enter are sent. Neither may move the focus
            // or close the window.
            QTest::keyClick(c, Qt::Key_Return);
            QTest::keyClick(c, Qt::Key_Enter);
            QVERIFY2(c->hasFocus(), name);
            QVERIFY(s.w.isVisible());
        }
    }

    void fileListViewSettings() {
        Shown s;
        QTableView* view = s.w.listView();
        // listView returns the same view object that the table lists as 超级列表框1.
        QCOMPARE(view, s.c<QTableView>("超级列表框1"));
        // The view shows the list's rows, columns 0 to 3.
        QCOMPARE(view->model()->columnCount(), 4);
        QVERIFY(view->showGrid());
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!view->isSortingEnabled());
        QVERIFY(view->horizontalHeader()->isVisible());
        QVERIFY(view->horizontalHeader()->sectionsClickable());
        QVERIFY(!view->horizontalHeader()->sectionsMovable());
        const int widths[] = {100, 100, 50, 80};
        for (int c = 0; c < 4; ++c) QCOMPARE(view->columnWidth(c), widths[c]);

        // Rows show a check box in front; a click on it checks the row.
        const int r = test::appendRow(s.w.list());
        test::setCell(s.w.list(), r, 0, lit("甲"));
        const QRect cell = view->visualRect(view->model()->index(r, 0));
        QVERIFY(cell.isValid());
        // A click 10 pixels in from the left of cell 0 lands on the check box drawn at the front
        // of the row, and must check the row in the model.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        QVERIFY(test::checked(s.w.list(), r));
    }

    // Columns 4 to 6 stay out of sight whatever is dragged or asked, while
    // the model keeps their cells: the view has no such columns at all.
    void workingColumnsStayHidden() {
        Shown s;
        QTableView* view = s.w.listView();
        const int r = test::appendRow(s.w.list());
        test::setCell(s.w.list(), r, 5, lit("/tmp/"));
        QHeaderView* header = view->horizontalHeader();
        for (int c = 4; c <= 6; ++c) {
            // Resizing the header section and asking the window for a width are the two ways a
            // width could change. After a repaint, both must still leave no visible column.
            header->resizeSection(c, 120);  // what a drag of the divider does
            s.w.setColumnWidth(c, 90);      // what a command may ask
            view->viewport()->repaint();
            QCOMPARE(header->sectionSize(c), 0);
            QCOMPARE(view->columnWidth(c), 0);
            QVERIFY(!view->model()->index(r, c).isValid());
        }
        // The cell written in column 5 survives in the list itself, even though the view cannot
        // reach it.
        QCOMPARE(test::cell(s.w.list(), r, 5), lit("/tmp/"));
        QCOMPARE(header->count(), 4);
        QCOMPARE(header->hiddenSectionCount(), 0);

        // Emptying, refilling and reordering the list keep them out, and the
        // view follows the rows.
        s.w.list().deleteAllRows();
        RowStore rows;
        rows.emplace_back().setCell(0, "b");
        rows.emplace_back().setCell(0, "a");
        rows.emplace_back().setCell(5, "/f/");
        s.w.list().appendRows(std::move(rows));
        // The later expectations show the effect of reorder({2, 1, 0}): the "/f/" row first, then
        // "a", then "b". Removing "b" leaves two rows, with "a" at index 1 and "/f/" in column 5
        // of row 0.
        QVERIFY(s.w.list().reorder({2, 1, 0}));
        s.w.list().deleteRowsIf([](const FileRow& x) { return x.cell(0) == "b"; });
        QCoreApplication::processEvents();
        QCOMPARE(header->count(), 4);
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("a"));
        QCOMPARE(test::cell(s.w.list(), 0, 5), lit("/f/"));
    }

    void autoSizeColumnWidensTheViewColumn() {
        Shown s;
        FileListModel& list = s.w.list();
        // With no rows there is nothing to measure, so column 0 keeps its starting 100.
        AutoSizeColumn(list, s.w, 0);  // empty list: width unchanged
        QCOMPARE(s.w.listView()->columnWidth(0), 100);
        test::setCell(list, test::appendRow(list), 0, lit("abc"));
        test::setCell(list, test::appendRow(list), 0, lit("一二三四五六七八九十"));
        // With the ten-character Chinese cell present, the width becomes 150.
        AutoSizeColumn(list, s.w, 0);
        QCOMPARE(s.w.listView()->columnWidth(0), 150);
        test::setCell(list, 1, 0, lit(""));
        // After the long cell is emptied, only "abc" is left to measure and the width shrinks to
        // 48. The column is sized to the current content, not only ever widened.
        AutoSizeColumn(list, s.w, 0);
        QCOMPARE(s.w.listView()->columnWidth(0), 48);
    }

    void selectionCommandsThroughTheButtons() {
        Shown s;
        FileListModel& list = s.w.list();
        auto marks = [&] {
            QList<bool> m;
            for (int r = 0; r < list.count(); ++r) m << test::checked(list, r);
            return m;
        };
        const ListControls& buttons = s.w.controls().list;
        // All three buttons are clicked on an empty list first. The count check after them shows
        // they change nothing there.
        for (QPushButton* b : {buttons.selectAll, buttons.invertChecks, buttons.clearList})
            test::click(s.w, b);  // harmless on an empty list
        QCOMPARE(list.count(), 0);
        // Four rows are added, row 2 is checked and row 1 is highlighted. This separates the check
        // marks from the view's selection.
        for (int i = 0; i < 4; ++i) test::setCell(list, test::appendRow(list), 0, lit("f"));
        list.setChecked(2, true);
        s.w.listView()->selectRow(1);
        // Each invert flips every mark: [F, F, T, F] becomes [T, T, F, T] and then goes back.
        // Select all then checks all four rows.
        test::click(s.w, buttons.invertChecks);
        QCOMPARE(marks(), (QList<bool>{true, true, false, true}));
        test::click(s.w, buttons.invertChecks);
        QCOMPARE(marks(), (QList<bool>{false, false, true, false}));
        test::click(s.w, buttons.selectAll);
        QCOMPARE(marks(), (QList<bool>{true, true, true, true}));
        // The highlighted row plays no part and stays as it was.
        QCOMPARE(s.w.listView()->selectionModel()->selectedRows().value(0).row(), 1);
        // Column 0 is set to 77 before the list is cleared. Clearing must keep that width and
        // write nothing to the log.
        s.w.setColumnWidth(0, 77);
        test::click(s.w, buttons.clearList);
        QCOMPARE(list.count(), 0);
        QCOMPARE(s.w.listView()->columnWidth(0), 77);
        QVERIFY(s.w.logPanel()->toPlainText().isEmpty());
    }

    void logPanelAppendsAndScrolls() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (int i = 0; i < 40; ++i) s.w.appendLog(lit("载入文件  ") + QByteArray::number(i) + lit("条\r\n"));
        s.w.appendLog(lit("last"));
        QCoreApplication::processEvents();
        // A scroll range above 0 shows that the text overflowed. A value at the maximum shows the
        // panel followed the new lines to the bottom.
        QVERIFY(log->verticalScrollBar()->maximum() > 0);
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        const QString all = log->toPlainText();
        QVERIFY(all.startsWith(u("载入文件  0条\n载入文件  1条\n")));
        QVERIFY(all.endsWith(u("载入文件  39条\nlast")));
        // The user cannot type into it.
        log->setFocus();
        // Keys typed into the focused panel must not reach its text.
        QTest::keyClicks(log, "xyz");
        QVERIFY(!log->toPlainText().contains(u("xyz")));
    }

    void aboutPage() {
        Shown s;
        MainWindow& w = s.w;
        s.tabs()->setCurrentIndex(6);
        auto* about = control<QPlainTextEdit>(w, "编辑框14");
        QTRY_VERIFY(about->isVisible());
        // With the vertical scroll bar turned off, a maximum of 0 shows that the text fits the
        // box's height at this width.
        QCOMPARE(about->verticalScrollBar()->maximum(), 0);  // the whole text shows without scrolling
        QVERIFY(about->isReadOnly());
        QCOMPARE(about->frameShape(), QFrame::NoFrame);
        QCOMPARE(about->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(about->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(about->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(about->palette().color(QPalette::Base), QColor(Qt::white));
        // The doubled backslashes in the literal become single backslashes in the text itself.
        const QString summary = u("软件特点：\n无需安装\\操作简单\\功能强大\\定时更新不捆绑任何软件\\插件\n\n");
        QVERIFY(about->toPlainText().startsWith(summary));
        QVERIFY(about->toPlainText().size() > summary.size() + 20);  // a usage note follows
        // The box shows the whole of the about text, line ends as the box takes them.
        QCOMPARE(about->toPlainText(),
                 QString::fromUtf8(aboutText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // On the line under the text: the version and the project's address.
        const QStringList lines = about->toPlainText().split('\n');
        // value() gives an empty string when there are fewer than two lines, so a short text fails
        // here instead of reading outside the list.
        QVERIFY(lines.value(lines.size() - 2).endsWith(u("。")));
        // The last line must hold "版本", a dotted version with at least two parts, two spaces and
        // an http or https address, and nothing else.
        QVERIFY2(QRegularExpression(u("^版本 \\d+(\\.\\d+)+  https?://\\S+$")).match(lines.last()).hasMatch(),
                 qPrintable(lines.last()));
    }

private:
    // Makes current the page that contains the edit, if any, activates the window and gives the
    // edit the focus. If the focus does not arrive within qWaitFor's timeout it only warns, so the
    // following comparisons report the failure.
    static QLineEdit* focusOn(Shown& s, const QString& box) {
        auto* edit = s.w.findChild<QLineEdit*>(box);
        for (int p = 0; p < 7; ++p)
            if (s.tabs()->widget(p)->isAncestorOf(edit)) s.tabs()->setCurrentIndex(p);
        s.w.activateWindow();
        edit->setFocus();
        if (!QTest::qWaitFor([&] { return edit->hasFocus(); })) qWarning("no focus");
        return edit;
    }

    // Types each character as a key press carrying its text, as a keyboard
    // or an input method delivers it.
    static void type(QWidget* target, const QString& text) {
        for (QChar ch : text) {
            // ASCII characters get their upper-case code, which matches Qt's key codes: "a" gives
            // Qt::Key_A, "1" gives Qt::Key_1 and "-" gives Qt::Key_Minus. Any other character goes
            // as Key_unknown, so only the event's text carries it.
            const int key = ch.unicode() < 0x80 ? QChar(ch).toUpper().unicode() : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            // Press and release go straight to the target with sendEvent, whichever widget has the
            // focus, and each character is handled before the next is sent.
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
