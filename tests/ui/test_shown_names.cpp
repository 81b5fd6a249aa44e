// Names as the window draws them: each cell of the list and each line of the
// log is laid out left to right, whatever script a name begins with. A text
// that begins with Hebrew or Arabic is drawn exactly as it is drawn after a
// Latin letter, which settles the direction left to right.
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "ListCells.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"
#include "filelist/AutoSize.h"

using namespace kelmora;

namespace {

QImage grabOf(QWidget* c) { return c->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Texts that begin with a right-to-left letter; each is also drawn after
// kLead, which a left-to-right text begins with.
const QString kRightToLeftFirst[] = {QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc"),
                                     QStringLiteral("\u0645\u0644\u0641 1 abc")};
const QString kLead = QStringLiteral("a ");

// Whether the band `alone` of an image shows what the band `led` shows
// `shift` pixels further right, from where the two first differ (the text's
// start or after it) over `width` pixels, with some ink among them.
bool sameInk(const QImage& image, QRect alone, QRect led, int shift, int width) {
    const int rows = std::min(alone.height(), led.height());
    const auto column = [&](QRect band, int x) {
        QList<QRgb> c;
        for (int y = 0; y < rows; ++y) c.append(image.pixel(band.left() + x, band.top() + y));
        return c;
    };
    int from = 0;
    while (from < width && column(alone, from) == column(led, from)) ++from;
    bool anyInk = false;
    for (int x = from; x < width; ++x) {
        const QList<QRgb> a = column(alone, x);
        if (a != column(led, x + shift)) return false;
        for (const QRgb p : a) anyInk = anyInk || qGray(p) < 128;
    }
    return anyInk;
}

// The main window, shown, with room for the list's rows.
struct Shown {
    MainWindow w;
    Shown() {
        w.resize(1000, 600);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) qWarning("window not exposed");
    }
};

}  // namespace

class TestShownNamesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listCellsLeftToRight() {
        Shown s;
        MainWindow& w = s.w;
        QTableView* view = w.listView();
        FileListModel& list = w.list();
        for (const QString& text : kRightToLeftFirst) {
            test::setCell(list, test::appendRow(list), ColCurrentName, fromUnicode(text));
            test::setCell(list, test::appendRow(list), ColCurrentName, fromUnicode(kLead + text));
        }
        w.setColumnWidth(ColCurrentName, 300);
        QCoreApplication::processEvents();
        const QImage image = grabOf(view->viewport());
        const int shift = QFontMetrics(view->font()).horizontalAdvance(kLead);
        for (int row = 0; row < list.count(); row += 2) {
            const QRect alone = view->visualRect(view->model()->index(row, ColCurrentName));
            const QRect led = view->visualRect(view->model()->index(row + 1, ColCurrentName));
            QVERIFY2(sameInk(image, alone, led, shift, alone.width() - shift - 2), qPrintable(QString::number(row)));
        }
    }

    // A column fitted to its names shows each whole, marks and all: drawn
    // wider, no cell shows anything more.
    void marksFitTheirColumn() {
        Shown s;
        MainWindow& w = s.w;
        QTableView* view = w.listView();
        FileListModel& list = w.list();
        for (const char16_t* name : {u"a\u200Db\u0085c\u2028d\u2066e", u"\u200B\u200F\uFEFF\u62A5\u544A",
                                     u"bell\u0007\u0007\u0007\u0007\u0007", u"plain name"})
            test::setCell(list, test::appendRow(list), ColCurrentName, fromUnicode(QString::fromUtf16(name)));
        AutoSizeColumn(list, w, ColCurrentName);
        QCoreApplication::processEvents();
        const QImage fitted = grabOf(view->viewport());
        const int width = view->columnWidth(ColCurrentName);
        view->setColumnWidth(ColCurrentName, width + 300);
        QCoreApplication::processEvents();
        const QImage wide = grabOf(view->viewport());
        for (int row = 0; row < list.count(); ++row) {
            // The cell but its right edge, where the grid line was.
            QRect cell = view->visualRect(view->model()->index(row, ColCurrentName));
            cell.setWidth(width - 2);
            QVERIFY2(fitted.copy(cell) == wide.copy(cell), qPrintable(QString::number(row)));
        }
    }

    void logLinesLeftToRight() {
        Shown s;
        MainWindow& w = s.w;
        // Each text and the same after kLead, each the one line of a log
        // panel of its own as the window's.
        const auto drawn = [&w](const QString& text) {
            LogPanel log;
            log.setFont(w.logPanel()->font());
            log.resize(600, 100);
            log.setFocusPolicy(Qt::NoFocus);  // no caret
            log.show();
            if (!QTest::qWaitForWindowExposed(&log)) return QImage();
            log.appendText(text);
            QCoreApplication::processEvents();
            return grabOf(log.viewport());
        };
        const int shift = QFontMetrics(w.logPanel()->font()).horizontalAdvance(kLead);
        for (const QString& text : kRightToLeftFirst) {
            QImage both = drawn(text);
            const QImage led = drawn(kLead + text);
            QVERIFY(!both.isNull() && both.size() == led.size());
            const QRect band = both.rect();
            // One picture above the other, to compare bands of one image.
            both = both.copy(0, 0, band.width(), 2 * band.height());
            for (int y = 0; y < band.height(); ++y)
                for (int x = 0; x < band.width(); ++x) both.setPixel(x, band.height() + y, led.pixel(x, y));
            QVERIFY2(sameInk(both, band, band.translated(0, band.height()), shift, band.width() / 2), qPrintable(text));
        }
    }
};

QTEST_MAIN(TestShownNamesWindow)
#include "test_shown_names.moc"
