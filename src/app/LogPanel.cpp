/*
 * A read-only, scrollable log view that keeps its text as UTF-8 in text_ and lays out each line
 * afresh with QTextLayout when it is drawn, hit-tested or measured. Caret and anchor are byte
 * offsets into that text; mouse, keys and select() move them, and each change is told to assistive
 * technology and copied to the selection clipboard. Appends and caret moves only mark an update
 * pending and start a zero-length timer; settle() then sets the scroll ranges, scrolls to the
 * caret and makes one announcement of the appended text. The horizontal range comes from widest_,
 * kept up from cached character advances as text arrives.
 */
#include "app/LogPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kelmora {
namespace {

// The blank around the text: left and right of every line, above the first
// and below the last (the margin a plain text box keeps).
constexpr qreal kMargin = 4;
// Tab stops are this far apart (the text layout's default).
constexpr qreal kTabStop = 80;

// UTF-8 continuation bytes have the pattern 10xxxxxx; skipping them steps from one character's
// lead byte to the next.
bool isContinuationByte(char c) { return (uchar(c) & 0xC0) == 0x80; }

// UTF-16 position in a line's text of a byte position in its UTF-8.
int unitsBefore(QByteArrayView line, qsizetype bytes) {
    // The byte count is clamped to the line, so a position at or past its end gives the whole
    // line; e.g. "éa" with 2 bytes gives 1 unit.
    return int(QString::fromUtf8(line.first(std::clamp<qsizetype>(bytes, 0, line.size()))).size());
}

// Byte position in a line's UTF-8 of a UTF-16 position in its text.
qsizetype bytesBefore(const QString& line, int units) {
    // The inverse of unitsBefore: "éa" with 1 unit gives 2 bytes.
    return QStringView(line).first(std::clamp<int>(units, 0, int(line.size()))).toUtf8().size();
}

// Every line end as '\n': "\r\n", a lone '\r' and the Unicode line and
// paragraph separators. One pass, as a restore's text comes by megabytes.
QString normalisedLines(const QString& text) {
    // The result is never longer than the input, as "\r\n" becomes one character, so it is written
    // into a buffer of the input's size and truncated after.
    QString s(text.size(), Qt::Uninitialized);
    QChar* out = s.data();
    const QChar* const end = text.constEnd();
    for (const QChar* in = text.constBegin(); in != end; ++in) {
        QChar c = *in;
        if (c == u'\r') {
            // The '\r' of a pair is dropped; its '\n' is copied on the next turn.
            if (in + 1 != end && in[1] == u'\n') continue;
            c = u'\n';
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = u'\n';
        }
        *out++ = c;
    }
    s.truncate(out - s.constData());
    return s;
}

}  // namespace

LogPanel::LogPanel(QWidget* parent) : QAbstractScrollArea(parent) {
    // Wheel focus lets a click or the wheel give the panel focus for its copy and caret keys;
    // input methods are off as nothing is typed.
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The vertical bar counts lines, not pixels: its value is the top line, so one step is one
    // line.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // The ASCII advances must be in place before the first append reads them.
    measureCharacters();
}

LogPanel::~LogPanel() = default;

// ---- text ----

void LogPanel::appendText(const QString& text) {
    const QString lines = normalisedLines(text);
    // The widest line decides the horizontal scroll range; measured once, as
    // the text comes, each character's advance looked up by its code point.
    const qsizetype size = lines.size();
    // lineWidth_ carries the width of the unfinished last line across calls, so text appended
    // without a line end goes on measuring the same line.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = lines[i].unicode();
        if (c == u'\n') {
            widest_ = std::max(widest_, lineWidth_);
            lineWidth_ = 0;
        } else if (c == u'\t') {
            // To the next tab stop.
            lineWidth_ = (std::floor(lineWidth_ / kTabStop) + 1) * kTabStop;
        } else if (c < 0x80) {
            lineWidth_ += asciiAdvance_[c];
        } else {
            qsizetype units = 1;
            char32_t code = c;
            // A surrogate pair is measured as one character by its full code point; a lone
            // surrogate is measured by itself.
            if (QChar::isHighSurrogate(c) && i + 1 < size && lines[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, lines[i + 1].unicode());
                units = 2;
            }
            lineWidth_ += advanceOf(code, QStringView(lines).sliced(i, units));
            i += units - 1;
        }
    }
    const QByteArray utf8 = lines.toUtf8();
    widest_ = std::max(widest_, lineWidth_);
    // Assistive technology hears of the new text once the appends of this
    // turn of the event loop are done: one announcement for all of them.
    if (appendedFrom_ < 0 && QAccessible::isActive()) appendedFrom_ = text_.size();
    text_.append(utf8);
    // Each append puts the caret at the end with no selection, and scheduleUpdate(true) scrolls
    // there.
    anchor_ = caret_ = text_.size();
    scheduleUpdate(true);
}

void LogPanel::announceAppended() {
    // appendedFrom_ is cleared before anything is sent, so a second call announces nothing; no
    // event goes out when the recorded start is not before the text's end.
    if (appendedFrom_ < 0) return;
    const qsizetype from = appendedFrom_;
    appendedFrom_ = -1;
    if (!QAccessible::isActive() || from >= text_.size()) return;
    const int at = int(unitsAt(from));
    QAccessibleTextInsertEvent inserted(this, at, QString::fromUtf8(text_.slice(from, text_.size())));
    QAccessible::updateAccessibility(&inserted);
    QAccessibleTextCursorEvent moved(this, int(unitsAt(caret_)));
    QAccessible::updateAccessibility(&moved);
}

void LogPanel::announceCaret(qsizetype oldAnchor, qsizetype oldCaret) {
    if (!QAccessible::isActive()) return;
    if (oldCaret != caret_) {
        QAccessibleTextCursorEvent moved(this, int(unitsAt(caret_)));
        QAccessible::updateAccessibility(&moved);
    }
    // A selection event goes out when the anchor moved, or the caret moved while a selection
    // exists now or existed before; a plain caret move with no selection on either side sends only
    // the cursor event.
    if (oldAnchor != anchor_ || (oldCaret != caret_ && (hasSelection() || oldAnchor != oldCaret))) {
        const int from = int(unitsAt(std::min(anchor_, caret_)));
        const int to = int(unitsAt(std::max(anchor_, caret_)));
        QAccessibleTextSelectionEvent selected(this, from, to);
        QAccessible::updateAccessibility(&selected);
    }
}

void LogPanel::select(qsizetype anchor, qsizetype caret) {
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = std::clamp<qsizetype>(anchor, 0, text_.size());
    caret_ = std::clamp<qsizetype>(caret, 0, text_.size());
    restartBlink();
    scheduleUpdate(true);
    announceCaret(oldAnchor, oldCaret);
    // The selection is offered to the selection clipboard only after the caret events are sent.
    clipSelection();
}

void LogPanel::scrollToOffset(qsizetype offset) {
    // settle() first, so the scroll range and page step count all the text; the view scrolls only
    // when the line is off screen, and then puts it at the top.
    settle();
    QScrollBar* v = verticalScrollBar();
    const qsizetype line = text_.lineAt(std::clamp<qsizetype>(offset, 0, text_.size()));
    if (line < v->value() || line >= v->value() + std::max(1, v->pageStep())) v->setValue(int(line));
}

QRect LogPanel::characterRect(qsizetype offset) const {
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const qsizetype line = text_.lineAt(offset);
    // Empty for a position above the top line or on a line that starts below the viewport's
    // bottom; otherwise the character's box in global coordinates.
    if (line < topLine()) return QRect();
    qreal y = topOffset();
    for (qsizetype l = topLine(); l < line; ++l) {
        y += lineHeight(l);
        if (y > viewport()->height()) return QRect();
    }
    const auto layout = layoutLine(line);
    const QTextLine tl = layout->lineAt(0);
    const QByteArrayView bytes = text_.line(line);
    const qsizetype inLine = offset - text_.lineStart(line);
    const int from = unitsBefore(bytes, inLine);
    // The character's width: to the next character's edge (a line end: a space's width).
    qsizetype next = inLine + 1;
    while (next < bytes.size() && isContinuationByte(bytes[next])) ++next;
    // At a line end there is no next character, so to equals from and the width falls back to a
    // space's advance.
    const int to = inLine < bytes.size() ? unitsBefore(bytes, next) : from;
    const qreal x0 = tl.cursorToX(from) - horizontalScrollBar()->value();
    const qreal x1 = to > from ? tl.cursorToX(to) - horizontalScrollBar()->value()
                               : x0 + fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // The corner point of a QRect is inclusive, hence the -1 on both coordinates.
    const QRect local(QPoint(int(x0), int(y)), QPoint(int(x1) - 1, int(y + tl.height()) - 1));
    return QRect(viewport()->mapToGlobal(local.topLeft()), local.size());
}

qsizetype LogPanel::offsetAtGlobal(QPoint global) const { return offsetAt(viewport()->mapFromGlobal(global)); }

QString LogPanel::toPlainText() const { return QString::fromUtf8(text_.bytes()); }

QString LogPanel::selectedText() const {
    return QString::fromUtf8(text_.slice(std::min(anchor_, caret_), std::max(anchor_, caret_)));
}

void LogPanel::selectAll() {
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = 0;
    caret_ = text_.size();
    clipSelection();
    viewport()->update();
    announceCaret(oldAnchor, oldCaret);
}

void LogPanel::copy() const {
    if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void LogPanel::clipSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only on platforms with a selection clipboard, such as X11's primary selection; an empty
    // selection leaves it as it was.
    if (hasSelection() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- lines on screen ----

std::unique_ptr<QTextLayout> LogPanel::layoutLine(qsizetype line) const {
    // A new layout on every call: callers that need several measurements of a line keep the one
    // returned.
    auto layout = std::make_unique<QTextLayout>(QString::fromUtf8(text_.line(line)), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Every line left to right from the left margin, also one whose first
    // letter is Hebrew or Arabic (the layout's own choice would run it from
    // the right, out of sight).
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine l = layout->createLine();
    l.setLeadingIncluded(true);
    // One unbroken line as wide as an int allows less both margins, placed at the left margin.
    l.setLineWidth(qreal(INT_MAX) - 2 * kMargin);
    l.setPosition(QPointF(kMargin, 0));
    layout->endLayout();
    return layout;
}

// Lays the line out just for its height, and is called once per line in the loops that walk lines.
int LogPanel::lineHeight(qsizetype line) const { return int(layoutLine(line)->lineAt(0).height()); }

// Clamped to the last line, so a scroll value beyond the end still names a line.
qsizetype LogPanel::topLine() const { return std::min<qsizetype>(verticalScrollBar()->value(), text_.lineCount() - 1); }

// The first line starts below the top margin; once scrolled, the top line
// starts at the top edge.
qreal LogPanel::topOffset() const { return topLine() == 0 ? kMargin : 0; }

qreal LogPanel::caretX(qsizetype offset) const {
    const qsizetype line = text_.lineAt(offset);
    const auto layout = layoutLine(line);
    // In layout coordinates, left margin included and horizontal scroll not taken off.
    return layout->lineAt(0).cursorToX(unitsBefore(text_.line(line), offset - text_.lineStart(line)));
}

qsizetype LogPanel::offsetAt(QPoint pos) const {
    qsizetype line = topLine();
    qreal y = topOffset();
    const qsizetype last = text_.lineCount() - 1;
    // Above the viewport gives the line before the top one, so a drag upwards selects into lines
    // scrolled away.
    if (pos.y() < 0) {
        line = std::max<qsizetype>(0, line - 1);
    } else {
        // The loop stops at the last line, and the step below stays within it.
        for (; line < last; ++line) {
            const int h = lineHeight(line);
            if (pos.y() < y + h) break;
            y += h;
            // Below the last line shown: the line after it.
            if (y > viewport()->height()) {
                ++line;
                break;
            }
        }
    }
    const auto layout = layoutLine(line);
    // The horizontal scroll is added back to reach layout coordinates.
    const int units = layout->lineAt(0).xToCursor(pos.x() + horizontalScrollBar()->value());
    return text_.lineStart(line) + bytesBefore(layout->text(), units);
}

void LogPanel::paintEvent(QPaintEvent* event) {
    // Settles first so the scroll ranges and top line are current before drawing.
    settle();
    QPainter painter(viewport());
    const QRect viewRect = viewport()->rect();
    QRect er = event->rect();
    const qreal left = -horizontalScrollBar()->value();
    // Keep the right margin clear of selections, as the text box does.
    const qreal docWidth = widest_ + 2 * kMargin;
    // E.g. scroll 0, viewport 300 wide, widest_ 500: docWidth 508 and the clip ends at 504,
    // leaving the right margin unpainted.
    er.setRight(std::min(er.right(), int(left + std::max<qreal>(viewRect.width(), docWidth) - kMargin)));
    painter.setClipRect(er);
    painter.setPen(palette().text().color());

    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const qsizetype selFrom = std::min(anchor_, caret_), selTo = std::max(anchor_, caret_);

    qreal y = topOffset();
    // Stops at the first line starting below the viewport; lines outside the damaged area are
    // measured but not drawn.
    for (qsizetype line = topLine(); line < text_.lineCount() && y <= viewRect.height(); ++line) {
        const auto layout = layoutLine(line);
        const qreal h = layout->lineAt(0).height();
        if (y + h >= er.top() && y <= er.bottom()) {
            const qsizetype start = text_.lineStart(line);
            const QByteArrayView bytes = text_.line(line);
            // The line's length counts its line end, which a selection
            // running on to the next line takes in.
            const qsizetype length = bytes.size() + 1;
            QList<QTextLayout::FormatRange> selections;
            // E.g. a line at byte 10 with 5 bytes (length 6) and a selection 12..20: from is the
            // units of 2 bytes, and as 20 − 10 ≥ 6 the range runs one unit past the text to show
            // the line end selected.
            if (selFrom < start + length && selTo > start && selTo > selFrom) {
                const int from = unitsBefore(bytes, selFrom - start);
                const int to =
                    selTo - start >= length ? int(layout->text().size()) + 1 : unitsBefore(bytes, selTo - start);
                selections.append({from, to - from, selected});
            }
            layout->draw(&painter, QPointF(left, y), selections, er);
            // The caret is drawn on its own line, also when it sits at that line's end.
            if (caretOn_ && caret_ >= start && caret_ < start + length)
                layout->drawCursor(&painter, QPointF(left, y), unitsBefore(bytes, caret_ - start), 1);
        }
        y += h;
    }
}

// ---- scroll bars ----

void LogPanel::scheduleUpdate(bool toCaret) {
    updatePending_ = true;
    // A scroll to the caret asked for by any call of the turn is kept until settle runs; the timer
    // starts once, so many appends in one turn cost one settle.
    toCaretPending_ = toCaretPending_ || toCaret;
    if (!settle_.isActive()) settle_.start(0, this);
    viewport()->update();
}

void LogPanel::updateScrollBars() {
    const int vh = viewport()->height();
    const int vw = viewport()->width();
    const qsizetype lines = text_.lineCount();
    qsizetype fit = 0;
    qsizetype vmax;
    // When shown, the maximum is set so that the last page holds exactly the lines fitting above
    // the bottom margin: 10 lines with 4 fitting give 6. Hidden, no line is measured and a page is
    // estimated from the line spacing.
    if (isVisible()) {
        // As many whole lines from the end as fit above the bottom margin.
        const qreal room = vh - kMargin - 1;
        qreal y = kMargin;
        for (qsizetype line = lines - 1; line >= 0; --line) {
            y += lineHeight(line);
            if (y > room) break;
            ++fit;
        }
        vmax = lines - fit;
    } else {
        const int spacing = fontMetrics().lineSpacing();
        fit = spacing ? vh / spacing : 0;
        vmax = lines - 1;
    }
    verticalScrollBar()->setRange(0, int(std::clamp<qsizetype>(vmax, 0, INT_MAX)));
    verticalScrollBar()->setPageStep(int(fit));
    // E.g. widest 500 and a viewport 300 wide give 500 + 8 − 300 = 208.
    horizontalScrollBar()->setRange(0, std::max(0, int(widest_ + 2 * kMargin) - vw));
    horizontalScrollBar()->setPageStep(vw);
}

void LogPanel::scrollToCaret() {
    QScrollBar* v = verticalScrollBar();
    const qsizetype line = text_.lineAt(caret_);
    if (line < v->value())
        v->setValue(int(line));
    else if (line >= v->value() + std::max(1, v->pageStep()))
        v->setValue(int(line) - std::max(1, v->pageStep()) + 1);
    QScrollBar* h = horizontalScrollBar();
    const int x = int(caretX(caret_));
    const int vw = viewport()->width();
    // Five pixels of room are kept on either side of the caret.
    if (x - 5 < h->value())
        h->setValue(x - 5);
    else if (x + 5 > h->value() + vw)
        h->setValue(x + 5 - vw);
}

void LogPanel::timerEvent(QTimerEvent* event) {
    // Two timers share this handler: the caret blink and the pending settle.
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
    } else if (event->timerId() == settle_.timerId()) {
        settle();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void LogPanel::settle() {
    // Stopping the timer lets a direct call, from paint or scrollToOffset, stand in for the queued
    // one; the announcement is made even with no update pending.
    settle_.stop();
    announceAppended();
    if (!updatePending_) return;
    updatePending_ = false;
    updateScrollBars();
    if (toCaretPending_) scrollToCaret();
    toCaretPending_ = false;
    viewport()->update();
}

void LogPanel::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page step and horizontal range depend on the viewport's size.
    updateScrollBars();
}

// Drawing reads the scroll bars' values, so scrolling only repaints.
void LogPanel::scrollContentsBy(int, int) { viewport()->update(); }

void LogPanel::measureCharacters() {
    const QFontMetricsF metrics(font());
    // ASCII advances are measured here; others are cached on demand, in 256-entry pages for the
    // BMP with NaN marking an unmeasured slot, and in a hash above it. Clearing them makes a new
    // font measure again.
    for (int c = 0; c < 128; ++c) asciiAdvance_[c] = metrics.horizontalAdvance(QChar(c));
    for (auto& page : bmpAdvance_) page.reset();
    otherAdvance_.clear();
}

qreal LogPanel::advanceOf(char32_t code, QStringView chars) {
    if (code <= 0xFFFF) {
        // E.g. U+4E2D goes to page 0x4E, slot 0x2D.
        std::unique_ptr<qreal[]>& page = bmpAdvance_[code >> 8];
        if (!page) {
            page = std::make_unique<qreal[]>(256);
            std::fill_n(page.get(), 256, qQNaN());
        }
        qreal& advance = page[code & 0xFF];
        if (std::isnan(advance)) advance = QFontMetricsF(font()).horizontalAdvance(chars.toString());
        return advance;
    }
    auto it = otherAdvance_.constFind(code);
    if (it == otherAdvance_.constEnd())
        it = otherAdvance_.insert(code, QFontMetricsF(font()).horizontalAdvance(chars.toString()));
    return *it;
}

void LogPanel::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    // A new font: new advances, the widths measured again.
    measureCharacters();
    const QString all = toPlainText();
    widest_ = lineWidth_ = 0;
    const QFontMetricsF metrics(font());
    // Whole lines measured with the font, not the character cache; lineWidth_ ends as the last
    // line's width, which later appends go on from.
    for (const QStringView line : QStringView(all).split(u'\n'))
        widest_ = std::max(widest_, lineWidth_ = metrics.horizontalAdvance(line.toString()));
    scheduleUpdate(false);
}

bool LogPanel::event(QEvent* event) {
    // The panel's own keys go to it, not to a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes the key arrive as a key press here instead of firing a
        // window shortcut.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// ---- caret and selection ----

void LogPanel::setCaret(qsizetype offset, bool keepAnchor) {
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    caret_ = std::clamp<qsizetype>(offset, 0, text_.size());
    // With keepAnchor the selection stretches from the old anchor to the new caret.
    if (!keepAnchor) anchor_ = caret_;
    restartBlink();
    scheduleUpdate(true);
    announceCaret(oldAnchor, oldCaret);
}

void LogPanel::restartBlink() {
    // The caret shows at once and then turns on or off every half flash time; with a flash time of
    // zero or less it stays on, and without focus it is hidden.
    caretOn_ = hasFocus();
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void LogPanel::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void LogPanel::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretOn_ = false;
    viewport()->update();
}

void LogPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    selecting_ = true;
    // Only the left button; with Shift the press extends the selection.
    setCaret(offsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LogPanel::mouseMoveEvent(QMouseEvent* event) {
    // Dragging selects only after a left press inside the panel.
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
    setCaret(offsetAt(event->position().toPoint()), true);
}

void LogPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    selecting_ = false;
    // The finished drag's selection goes to the selection clipboard.
    clipSelection();
}

void LogPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const qsizetype at = offsetAt(event->position().toPoint());
    const qsizetype line = text_.lineAt(at);
    const QString s = QString::fromUtf8(text_.line(line));
    // The word under the pointer: from the boundary after it back to the one before.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, s);
    words.setPosition(unitsBefore(text_.line(line), at - text_.lineStart(line)));
    qsizetype wordEnd = words.toNextBoundary();
    // No boundary after the position, as at a line's end: the word runs to the end of the line.
    if (wordEnd < 0) wordEnd = s.size();
    words.setPosition(wordEnd);
    const qsizetype wordStart = std::max<qsizetype>(0, words.toPreviousBoundary());
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = text_.lineStart(line) + bytesBefore(s, int(wordStart));
    caret_ = text_.lineStart(line) + bytesBefore(s, int(wordEnd));
    // Anchor and caret are set directly, so the view does not scroll to the word.
    announceCaret(oldAnchor, oldCaret);
    selecting_ = false;
    clipSelection();
    restartBlink();
    viewport()->update();
}

void LogPanel::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) return copy();
    if (event == QKeySequence::SelectAll) return selectAll();

    const QByteArrayView b = text_.bytes();
    const qsizetype size = text_.size();
    const qsizetype line = text_.lineAt(caret_);
    // Both step over a whole UTF-8 character, stopping at the text's ends.
    auto nextChar = [&](qsizetype o) {
        if (o >= size) return size;
        for (++o; o < size && isContinuationByte(b[o]);) ++o;
        return o;
    };
    auto prevChar = [&](qsizetype o) {
        if (o <= 0) return qsizetype(0);
        for (--o; o > 0 && isContinuationByte(b[o]);) --o;
        return o;
    };
    // The same place on another line, as near to the caret's x as its text allows.
    auto onLine = [&](qsizetype target) {
        target = std::clamp<qsizetype>(target, 0, text_.lineCount() - 1);
        const auto layout = layoutLine(target);
        // The caret's x and the target line's cursor positions are both in layout coordinates.
        const int units = layout->lineAt(0).xToCursor(caretX(caret_));
        return text_.lineStart(target) + bytesBefore(layout->text(), units);
    };
    // At least one line, so a page move on an unmeasured panel still moves.
    const qsizetype page = std::max(1, verticalScrollBar()->pageStep());
    struct Move {
        QKeySequence::StandardKey move, select;
        std::function<qsizetype()> to;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, [&] { return nextChar(caret_); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, [&] { return prevChar(caret_); }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, [&] { return onLine(line + 1); }},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, [&] { return onLine(line - 1); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, [&] { return text_.lineStart(line); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, [&] { return text_.lineEnd(line); }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, [&] { return qsizetype(0); }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, [&] { return size; }},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, [&] { return onLine(line + page); }},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, [&] { return onLine(line - page); }},
    };
    for (const Move& m : moves) {
        // With keepAnchor set by the select form, Shift plus a movement key extends the selection
        // instead of moving the caret.
        const bool select = event->matches(m.select);
        if (select || event->matches(m.move)) {
            setCaret(m.to(), select);
            if (select) clipSelection();
            return;
        }
    }
    // Everything else is not the panel's: nothing is typed into it.
    event->ignore();
}

void LogPanel::contextMenuEvent(QContextMenuEvent* event) {
    // The menu of a read-only text box, in Qt's own words.
    const auto tr = [](const char* s) { return QCoreApplication::translate("QWidgetTextControl", s); };
    const auto accel = [](QKeySequence::StandardKey k) {
        const QKeySequence seq(k);
        // A tab followed by the shortcut's native text, which the menu shows at the right; nothing
        // when the platform has no such key.
        return seq.isEmpty() ? QString() : QLatin1Char('\t') + seq.toString(QKeySequence::NativeText);
    };
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy") + accel(QKeySequence::Copy), this, &LogPanel::copy);
    copyAction->setObjectName(QStringLiteral("edit-copy"));
    // Copy is disabled without a selection and Select All without text.
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All") + accel(QKeySequence::SelectAll), this, &LogPanel::selectAll);
    all->setObjectName(QStringLiteral("select-all"));
    all->setEnabled(text_.size() > 0);
    menu.exec(event->globalPos());
}

}  // namespace kelmora
