// The program's fonts against the fixed layout, run at scale factors 1, 1.5
// and 2 (fonts.cmake): a face whose ASCII is half as wide as its hanzi, every
// caption inside its box, names whole in columns fitted by AutoSizeColumn,
// compact rows; and Qt's own dialogs in Chinese without button icons.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "ControlByName.h"
#include "ListCells.h"
#include "MixedNames.h"
#include "app/ControlTable.h"
#include "app/LoadActions.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/Style.h"
#include "app/UpdateStarter.h"
#include "filelist/AutoSize.h"
#include "text/ByteOps.h"
#include "text/Text.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The base name of a file name: what column 0 shows after a load.
QString baseName(const char* file) {
    const QString name = u(file);
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// The page of the tab control that holds a control, made current so that it
// is laid out; the widget a place in the table is measured from.
QWidget* showAndOrigin(MainWindow& w, QWidget* c, const ControlSpec& s) {
    auto* tabs = control<QTabWidget>(w, "高级选择夹1");
    for (int p = 0; p < tabs->count(); ++p)
        if (tabs->widget(p)->isAncestorOf(c)) {
            tabs->setCurrentIndex(p);
            QCoreApplication::processEvents();
            if (tabs->tabText(p) == u(s.container)) return tabs;
        }
    return c->parentWidget();
}

// Pixels of a control's caption that its box cuts off: the control is drawn
// grown by `grow` and the ink outside its own box is counted. The text keeps
// its place: it is left-aligned, and where the height grows it is either
// top-aligned (grown downwards) or centred (grown both ways).
int inkBeyondBox(QWidget* c, QSize grow) {
    const QRect box = c->geometry();
    auto* label = qobject_cast<QLabel*>(c);
    const bool centred = label && (label->alignment() & Qt::AlignVCenter);
    const int above = centred ? grow.height() / 2 : 0;
    c->setGeometry(box.adjusted(0, -above, grow.width(), grow.height() - above));
    const QImage img = c->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    c->setGeometry(box);
    const qreal dpr = img.devicePixelRatio();
    const QRectF inside(0, above * dpr, box.width() * dpr, box.height() * dpr);
    const QRgb background = img.pixel(img.width() - 1, img.height() - 1);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!inside.contains(QPointF(x + 0.5, y + 0.5)) && img.pixel(x, y) != background) ++ink;
    return ink;
}

// A delegate that hands out the option a cell is drawn with.
struct CellOption : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Every cell of columns 0 and 1 shows its whole text: the text the view's
// style would draw, elided to the room the cell leaves it, is the text.
void checkCellsWhole(MainWindow& w) {
    QTableView* view = w.listView();
    FileListModel& list = w.list();
    QStyle* style = view->style();
    CellOption cells;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int grid = view->showGrid() ? 1 : 0;
    for (int column : {int(ColCurrentName), int(ColNewName)}) {
        for (int r = 0; r < list.count(); ++r) {
            const QModelIndex index = list.index(r, column);
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            // The cell as the view paints it: its column's width less the grid line.
            option.rect = QRect(0, 0, view->columnWidth(column) - grid, view->rowHeight(r) - grid);
            cells.initStyleOption(&option, index);
            QCOMPARE(bool(option.features & QStyleOptionViewItem::HasCheckIndicator), column == ColCurrentName);
            // The style gives the text the cell's room after the check box, or
            // less where the text is shorter.
            const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
            const int room = text.width() - 2 * margin;
            const QFontMetrics m(option.font);
            QVERIFY2(m.elidedText(option.text, view->textElideMode(), room) == option.text,
                     qPrintable(QStringLiteral("column %1, %2 pixels wide: \"%3\" is %4 pixels, the cell leaves it %5")
                                    .arg(column)
                                    .arg(view->columnWidth(column))
                                    .arg(option.text)
                                    .arg(m.horizontalAdvance(option.text))
                                    .arg(room)));
        }
    }
}

// Runs the check on the modal dialog the next call opens, then closes it.
void onNextDialog(std::function<void(QWidget*)> check, int waitMs = 200) {
    QTimer::singleShot(waitMs, [check = std::move(check)] {
        QWidget* d = QApplication::activeModalWidget();
        QVERIFY2(d, "no dialog opened");
        check(d);
        if (auto* dialog = qobject_cast<QDialog*>(d); dialog && dialog->isVisible()) dialog->reject();
    });
}

}  // namespace

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpApplication(*static_cast<QApplication*>(QCoreApplication::instance())); }

    // 6 pixels for every ASCII character and 12 for every double-byte one at
    // 12 pixels: a text is 6 pixels per byte of its GBK form, as
    // AutoSizeColumn counts.
    void programFaceIsHalfWidthAscii() {
        const QFont font = programFont();
        QVERIFY2(QFontDatabase::hasFamily(programFontFamilies().first()),
                 "WenQuanYi Zen Hei Mono not installed (tools/deps.sh installs fonts-wqy-zenhei)");
        QVERIFY2(programFontFamilies().contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
        QCOMPARE(QFontInfo(font).pixelSize(), 12);
        QCOMPARE(QApplication::font().family(), font.family());
        const QFontMetrics m(font);
        for (char16_t c = 0x20; c < 0x7F; ++c) QCOMPARE(m.horizontalAdvance(QChar(c)), 6);
        for (const QChar c : u("中文名字【】（）：，。！？；、～－＿"))
            QVERIFY2(m.horizontalAdvance(c) == 12, qPrintable(QString(c)));
        // A few double-byte signs are drawn narrower, never wider.
        for (const QChar c : u("“”‘’·…—")) QVERIFY2(m.horizontalAdvance(c) <= 12, qPrintable(QString(c)));
        for (const char* name : testdata::kMixedNames) {
            const QString text = u(name);
            QCOMPARE(m.horizontalAdvance(text), 6 * int(ByteLength(fromUnicode(text))));
        }
    }

    // Every caption of the window's tables inside its box, in width and in
    // height, as the controls draw them.
    void everyCaptionFitsItsBox() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int measured = 0;
        for (const ControlSpec& s : controlTable()) {
            if (!*s.caption || s.kind == ControlKind::Page || s.kind == ControlKind::MultiLineEdit) continue;
            QWidget* c = control<QWidget>(w, s.name);
            QVERIFY2(c, s.name);
            showAndOrigin(w, c, s);
            const QFontMetrics m = c->fontMetrics();
            const QString caption = u(s.caption).replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const QString what =
                QStringLiteral("%1 \"%2\" in %3x%4").arg(u(s.name), caption).arg(s.width).arg(s.height);
            QSize need;
            QSize grow;  // for the ink check
            switch (s.kind) {
            case ControlKind::PushButton:  // a one-pixel border around the centred text
                need = QSize(m.horizontalAdvance(caption) + 2, m.height() + 2);
                break;
            case ControlKind::GroupBox:  // the centred caption over the frame
                need = QSize(m.horizontalAdvance(caption), 0);
                break;
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:  // the box, its spacing and the text
                need = QSize(c->sizeHint().width(), m.height());
                grow = QSize(40, 0);
                break;
            case ControlKind::Label:
            case ControlKind::TransparentLabel:
                // "替换为：" needs 48 pixels at the face's pitch in its
                // 42-pixel box: its font sets it closer. The two-line
                // warning wraps its second line: its ink within its height.
                if (!static_cast<QLabel*>(c)->wordWrap()) need = QSize(m.horizontalAdvance(caption), m.height());
                grow = static_cast<QLabel*>(c)->wordWrap() ? QSize(0, 40) : QSize(40, 20);
                break;
            default: continue;
            }
            QVERIFY2(need.width() <= c->width() && need.height() <= c->height(),
                     qPrintable(what + QStringLiteral(" needs %1x%2").arg(need.width()).arg(need.height())));
            if (!grow.isEmpty() || grow.width() || grow.height()) {
                const int ink = inkBeyondBox(c, grow);
                QVERIFY2(ink == 0, qPrintable(what + QStringLiteral(": %1 pixels of ink cut off").arg(ink)));
            }
            ++measured;
        }
        QCOMPARE(measured, 59);

        // The ink check sees a caption cut off.
        QLabel tooLong(u("一二三四五"), &w);
        tooLong.setFont(programFont());
        tooLong.setGeometry(0, 0, 40, 16);
        QVERIFY(inkBeyondBox(&tooLong, QSize(40, 20)) > 0);
        tooLong.setGeometry(0, 0, 60, 16);
        QCOMPARE(inkBeyondBox(&tooLong, QSize(40, 20)), 0);

        // The seven tabs, in their Song face, each whole inside the tab
        // control.
        auto* tabs = control<QTabWidget>(w, "高级选择夹1");
        QTabBar* bar = tabs->tabBar();
        const QFontMetrics tm(bar->font());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            QVERIFY2(tm.horizontalAdvance(bar->tabText(i)) <= r.width() && tm.height() <= r.height(),
                     qPrintable(bar->tabText(i)));
            QVERIFY(r.left() >= 0 && r.right() < tabs->width());
        }
    }

    // The places and sizes are logical pixels: at every scale factor the
    // window is its 1x layout, drawn with factor times the pixels.
    void layoutIsTheOneXLayoutScaled() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const qreal factor = w.devicePixelRatioF();
        const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
        if (!asked.isEmpty()) QCOMPARE(factor, asked.toDouble());
        QCOMPARE(w.frameGeometry().size(), QSize(909, 594));
        const QPixmap picture = w.grab();
        QCOMPARE(picture.size(), (QSizeF(w.size()) * factor).toSize());
        for (const ControlSpec& s : controlTable()) {
            if (s.kind == ControlKind::Page || !qstrcmp(s.container, ""))
                continue;                                   // pages; window children follow its size
            if (!qstrcmp(s.name, "高级选择夹1")) continue;  // its height follows the window
            QWidget* c = control<QWidget>(w, s.name);
            QVERIFY2(c, s.name);
            QWidget* origin = showAndOrigin(w, c, s);
            QCOMPARE(QRect(c->mapTo(origin, QPoint(0, 0)), c->size()), QRect(s.x, s.y, s.width, s.height));
        }
        // A push button's one-pixel border is factor pixels wide in the grab.
        auto* button = control<QPushButton>(w, "全选超级按钮");
        const QImage b = button->grab().toImage();
        QCOMPARE(b.size(), (QSizeF(button->size()) * factor).toSize());
        const int y = b.height() / 4;
        const QColor face(216, 228, 231);
        QCOMPARE(b.pixelColor(b.width() / 8, y), face);
        QVERIFY(b.pixelColor(0, y) != face);
        QCOMPARE(b.pixelColor(qCeil(factor), y), face);
    }

    // Mixed names and their previews, in columns fitted by AutoSizeColumn,
    // one name at a time (each the longest of its column) and all thirty
    // together: every text drawn whole, none cut short with an ellipsis.
    void namesWholeInFittedColumns() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FileListModel& list = w.list();
        const auto fill = [&](const std::vector<const char*>& names) {
            list.deleteAllRows();
            for (const char* name : names) {
                const int r = test::appendRow(list);
                test::setCell(list, r, ColCurrentName, fromUnicode(baseName(name)));
                test::setCell(list, r, ColNewName, fromUnicode(u("新_") + baseName(name)));
                list.setChecked(r, true);
            }
            AutoSizeColumn(list, w, ColCurrentName);
            AutoSizeColumn(list, w, ColNewName);
        };
        for (const char* name : testdata::kMixedNames) {
            fill({name});
            checkCellsWhole(w);
        }
        fill({testdata::kMixedNames.begin(), testdata::kMixedNames.end()});
        checkCellsWhole(w);
    }

    // Rows as high as the font's line and the check box, 18 pixels at the
    // program's 12-pixel text: the list shows 24 rows at start.
    void compactRows() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.listView();
        QCOMPARE(view->height(), 457);
        for (int i = 0; i < 30; ++i) test::setCell(w.list(), test::appendRow(w.list()), 0, lit("名字"));
        QCoreApplication::processEvents();
        const int height = view->rowHeight(0);
        QCOMPARE(height, fileListRowHeight(view));
        QCOMPARE(height, 18);
        for (int r = 1; r < 30; ++r) QCOMPARE(view->rowHeight(r), height);
        // The row's check box lies inside it.
        CellOption cells;
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(view->model()->index(0, 0));
        cells.initStyleOption(&option, view->model()->index(0, 0));
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QVERIFY2(option.rect.contains(box),
                 qPrintable(QStringLiteral("%1 high in a %2-pixel row").arg(box.height()).arg(option.rect.height())));
        int whole = 0;
        for (int r = 0; r < 30; ++r)
            whole += view->visualRect(view->model()->index(r, 0)).bottom() < view->viewport()->height();
        QVERIFY2(whole >= 24, qPrintable(QString::number(whole)));
    }

    // Qt's message boxes in Chinese, with their Alt keys and no button icons.
    void messageBoxesInChinese() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool seen = false;
        onNextDialog([&](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            QVERIFY(box);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->button(QMessageBox::Ok)->text(), u("确定"));
            QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            seen = true;
        });
        w.inform(lit("开始或结束位置填写错误！"), lit("信息："));
        QVERIFY(seen);

        // Alt+Y answers Yes, Alt+N answers No.
        for (const bool yes : {true, false}) {
            seen = false;
            onNextDialog([&](QWidget* d) {
                auto* box = qobject_cast<QMessageBox*>(d);
                QVERIFY(box);
                QCOMPARE(box->button(QMessageBox::Yes)->text(), u("是(&Y)"));
                QCOMPARE(box->button(QMessageBox::No)->text(), u("否(&N)"));
                for (QAbstractButton* b : box->buttons()) QVERIFY(b->icon().isNull());
                seen = true;
                QTest::keyClick(box, yes ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
                QTRY_VERIFY(!box->isVisible());  // the button's click comes a moment later
            });
            QCOMPARE(w.askYesNo(lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！"), lit("提示：")), yes);
            QVERIFY(seen);
        }

        // The update question, a box without owner, alike.
        QPointer<QMessageBox> question;
        askUpdateQuestionInBox(&w, lit("是否更新？"), lit("新版本更新提示！"), [](bool) {});
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) question = box;
        QVERIFY(question);
        QCOMPARE(question->button(QMessageBox::Yes)->text(), u("是(&Y)"));
        QVERIFY(question->button(QMessageBox::Yes)->icon().isNull());
        question->reject();
    }

    // The folder picker speaks Chinese.
    void folderPickerInChinese() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool seen = false;
        onNextDialog(
            [&](QWidget* d) {
                auto* picker = qobject_cast<QFileDialog*>(d);
                QVERIFY(picker);
                QCOMPARE(picker->windowTitle(), u("请选择文件所在目录："));
                QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), u("查找范围："));
                QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), u("目录："));
                auto* buttons = picker->findChild<QDialogButtonBox*>();
                QVERIFY(buttons);
                QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u("取消"));
                QCOMPARE(picker->labelText(QFileDialog::Accept), u("选择(&C)"));
                for (QAbstractButton* b : buttons->buttons()) QVERIFY(b->icon().isNull());
                seen = true;
            },
            500);
        BrowseForFolder(&w, u("请选择文件所在目录："), QDir::homePath());
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestFonts)
#include "ui_fonts.moc"
