// The log panel 编辑框3: it looks and scrolls as the read-only plain text box
// it stands for, keeps to the end as lines come, lets the user select and copy
// across lines but not edit, and holds a large log compactly.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "app/LogPanel.h"
#include "app/MainWindow.h"

using namespace kelmora;

namespace {

struct Shown {
    MainWindow w;
    Shown() {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) qWarning("window not exposed");
    }
};

// A read-only plain text box set up as the log panel was, appended to in
// the log's steps: caret to the end, scrolled into view, text inserted, and
// the scroll bar at the end of its range (with a line height that does not
// divide the box's height, the caret is in view one line short of it).
QPlainTextEdit* referenceBox(MainWindow& w) {
    auto* e = new QPlainTextEdit(&w);
    e->setReadOnly(true);
    e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setGeometry(w.logPanel()->geometry());
    e->setFont(w.logPanel()->font());
    e->show();
    return e;
}

void appendTo(QPlainTextEdit* e, const QString& text) {
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    e->setTextCursor(c);
    e->ensureCursorVisible();
    c.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    e->setTextCursor(c);
    e->ensureCursorVisible();
    e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum());
}

QImage grabOf(QWidget* c) { return c->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QString u(const char* s) { return QString::fromUtf8(s); }

QPoint pointOf(LogPanel* log, int line, int x) {
    // Lines as drawn at the top: a 4-pixel margin, then each line's height.
    const int h = QFontMetrics(log->font()).height();
    return QPoint(x, 4 + line * h + h / 2);
}

}  // namespace

class TestLogPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksLikeAPlainTextBox_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("one line") << QStringList{u("载入文件  4条\r\n")};
        QTest::newRow("line not ended") << QStringList{u("载入文件  4条\r\n"), u("last")};
        QStringList many;
        for (int i = 0; i < 40; ++i) many << u("还原  还原成功 /tmp/a/照片 %1.jpg\r\n").arg(i);
        QTest::newRow("scrolled to the end") << many;
        QStringList mixed;
        for (int i = 0; i < 7; ++i) mixed << (i % 2 ? u("plain ascii %1\r\n").arg(i) : u("中文 %1\r\n").arg(i));
        QTest::newRow("lines of two heights") << mixed;
        QString wide;
        for (int i = 0; i < 30; ++i) wide += u("成功 abcdefg\t");
        QTest::newRow("wide, ended") << QStringList{wide + u("\r\n"), u("short\r\n"), wide + u("\r\n")};
        QTest::newRow("wide, last line open") << QStringList{u("short\r\n"), wide};
        QTest::newRow("one append of many lines") << QStringList{many.join(QString())};
    }

    void looksLikeAPlainTextBox() {
        QFETCH(QStringList, pieces);
        Shown s;
        LogPanel* log = s.w.logPanel();
        QPlainTextEdit* ref = referenceBox(s.w);
        for (const QString& p : pieces) {
            s.w.appendLog(fromUnicode(p));
            appendTo(ref, p);
        }
        QCoreApplication::processEvents();
        QCOMPARE(log->toPlainText(), ref->toPlainText());
        for (auto bar : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
            QCOMPARE((log->*bar)()->maximum(), (ref->*bar)()->maximum());
            QCOMPARE((log->*bar)()->pageStep(), (ref->*bar)()->pageStep());
            QCOMPARE((log->*bar)()->value(), (ref->*bar)()->value());
        }
        const QImage mine = grabOf(log), theirs = grabOf(ref);
        if (mine != theirs) {
            mine.save(QDir::temp().filePath(QStringLiteral("log-panel.png")));
            theirs.save(QDir::temp().filePath(QStringLiteral("log-reference.png")));
        }
        QCOMPARE(mine, theirs);
        // Scrolled back to the top, too.
        log->verticalScrollBar()->setValue(0);
        ref->verticalScrollBar()->setValue(0);
        log->horizontalScrollBar()->setValue(0);
        ref->horizontalScrollBar()->setValue(0);
        QCOMPARE(grabOf(log), grabOf(ref));
        // With everything selected: the same highlight, the line ends included.
        log->selectAll();
        ref->selectAll();
        log->verticalScrollBar()->setValue(0);
        ref->verticalScrollBar()->setValue(0);
        QCOMPARE(grabOf(log), grabOf(ref));
    }

    void keepsToTheEnd() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        QVERIFY(log->toPlainText().isEmpty());
        QScrollBar* v = log->verticalScrollBar();
        for (int i = 0; i < 40; ++i) {
            s.w.appendLog(lit("载入文件  ") + QByteArray::number(i) + lit("条\r\n"));
            QCoreApplication::processEvents();
            QCOMPARE(v->value(), v->maximum());
            // The user scrolls up; the next line brings the end back.
            v->setValue(0);
        }
        QVERIFY(v->maximum() > 30);
        QCOMPARE(log->text().lineCount(), 41);
        // No word wrap: a wide line stays one line, reached by the horizontal bar.
        s.w.appendLog(QByteArray(2000, 'x') + "\r\n");
        QCoreApplication::processEvents();
        QCOMPARE(log->text().lineCount(), 42);
        QVERIFY(log->horizontalScrollBar()->maximum() > 2000 * 4);
        QCOMPARE(log->horizontalScrollBar()->value(), 0);  // the caret is at the start of the new last line
    }

    void selectsAndCopiesAcrossLines() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        s.w.appendLog(lit("first line\r\nsecond 中文\r\nthird"));
        QCoreApplication::processEvents();
        log->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();

        // From the start of "line" in the first line to the middle of the second.
        const QFontMetrics m(log->font());
        const QPoint from = pointOf(log, 0, 4 + m.horizontalAdvance(u("first ")));
        const QPoint to = pointOf(log, 1, 4 + m.horizontalAdvance(u("second 中")));
        QWidget* view = log->viewport();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view, to);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(log->selectedText(), u("line\nsecond 中"));
        log->setFocus();
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u("line\nsecond 中"));

        // Shift and the arrow keys move the end of the selection.
        QTest::keyClick(log, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(log, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(log, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(log->selectedText(), u("line\nsecond 中文\nthird"));

        QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u("first line\nsecond 中文\nthird"));

        // A double click takes the word under the pointer.
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, pointOf(log, 1, 4 + m.horizontalAdvance(u("sec"))));
        QCOMPARE(log->selectedText(), u("second"));

        // A new line drops the selection and puts the caret at the end.
        s.w.appendLog(lit("\r\nmore"));
        QVERIFY(!log->hasSelection());
    }

    // Every kind of line end becomes one '\n': "\r\n", a lone '\r' (also at
    // the end of one append, before the '\n' of the next) and the Unicode
    // line and paragraph separators.
    void lineEndsOfEveryKind() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        const QString before = log->toPlainText();
        log->appendText(QStringLiteral("a\rb\r\r\nc") + QChar(QChar::LineSeparator) + u'd' +
                        QChar(QChar::ParagraphSeparator) + QStringLiteral("e\r"));
        log->appendText(QStringLiteral("\n中"));
        QCOMPARE(log->toPlainText(), before + QStringLiteral("a\nb\n\nc\nd\ne\n\n中"));
    }

    void cannotBeEdited() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        s.w.appendLog(lit("载入文件  4条\r\n"));
        const QString before = log->toPlainText();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        log->setFocus();
        QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(log, "xyz");
        for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) QTest::keyClick(log, k);
        QTest::keyClick(log, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(log, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(log->toPlainText(), before);
    }

    // Many appends: what the panel holds is the text's bytes and a small
    // index per line, not a laid-out document.
    void manyLinesHeldCompactly() {
        Shown s;
        LogPanel* log = s.w.logPanel();
        const Text line = lit("还原  还原成功 /home/user/photos/照片 000123.final.jpg\r\n");
        const int lines = 200000;
        for (int i = 0; i < lines; ++i) s.w.appendLog(line);
        QCoreApplication::processEvents();
        const qsizetype textBytes = log->text().size();
        QCOMPARE(textBytes, qsizetype(toUnicode(line).toUtf8().size() - 1) * lines);
        const qsizetype tight = textBytes + 4 * qsizetype(lines + 1);
        QVERIFY2(log->text().heldBytes() <= tight + tight / 4 + 8192,
                 QByteArray::number(log->text().heldBytes()) + " held for " + QByteArray::number(tight));
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        QVERIFY(log->verticalScrollBar()->maximum() > lines - 10);
    }
};

QTEST_MAIN(TestLogPanel)
#include "test_log_panel.moc"
