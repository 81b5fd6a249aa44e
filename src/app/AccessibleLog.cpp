/*
 * Presents the log panel to assistive technology as a read-only, multi-line text whose offsets are
 * UTF-16 units, while the panel itself works in byte offsets of its text. Every query converts at
 * the boundary: unitsAt turns a byte offset into units and byteAtUnits turns units back into a
 * byte. All boundary queries go through pieceAt, on which the at, before and after text queries
 * are built. Nothing is cached; each call reads the panel's current text, caret and selection.
 */
#include "app/AccessibleLog.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "app/LogPanel.h"

namespace kelmora {

AccessibleLog::AccessibleLog(LogPanel* panel) : QAccessibleWidget(panel, QAccessible::EditableText) {}

LogPanel* AccessibleLog::panel() const { return static_cast<LogPanel*>(widget()); }

// The role stays EditableText, but the state marks the text read-only and not editable.
QAccessible::State AccessibleLog::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// The text interface is this object's own second base, so the cast is a pointer adjustment; every
// other interface type goes to the widget base.
void* AccessibleLog::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Both outputs are zeroed first, so any index other than 0, or a panel with no selection, reports
// 0 to 0. The anchor may lie after the caret, so min and max put the range in order.
void AccessibleLog::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !panel()->hasSelection()) return;
    const LogPanel* p = panel();
    *startOffset = int(p->unitsAt(std::min(p->anchorOffset(), p->caretOffset())));
    *endOffset = int(p->unitsAt(std::max(p->anchorOffset(), p->caretOffset())));
}

int AccessibleLog::selectionCount() const { return panel()->hasSelection() ? 1 : 0; }

void AccessibleLog::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

// Removing the selection collapses it onto the caret rather than moving the caret.
void AccessibleLog::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) return;
    panel()->select(panel()->caretOffset(), panel()->caretOffset());
}

void AccessibleLog::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // Either end may come before the other; both are converted from units to bytes before the
    // panel selects.
    panel()->select(panel()->byteAtUnits(startOffset), panel()->byteAtUnits(endOffset));
}

int AccessibleLog::cursorPosition() const { return int(panel()->unitsAt(panel()->caretOffset())); }

void AccessibleLog::setCursorPosition(int position) {
    const qsizetype at = panel()->byteAtUnits(position);
    panel()->select(at, at);
}

QString AccessibleLog::text(int startOffset, int endOffset) const {
    const LogPanel* p = panel();
    const qsizetype from = p->byteAtUnits(startOffset);
    // A negative end offset means the end of the text.
    const qsizetype to = endOffset < 0 ? p->text().size() : p->byteAtUnits(endOffset);
    if (to <= from) return QString();
    return QString::fromUtf8(p->text().slice(from, to));
}

int AccessibleLog::characterCount() const { return int(panel()->unitsAt(panel()->text().size())); }

bool AccessibleLog::pieceAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    const LogPanel* p = panel();
    const LogText& t = p->text();
    // The offset is clamped to 0 before conversion because the range check comes only on the next
    // line.
    const qsizetype byte = p->byteAtUnits(std::max(0, offset));
    // An offset equal to characterCount is allowed: line and paragraph queries still answer there,
    // but the checks below reject character, word and sentence queries.
    if (offset < 0 || offset > characterCount()) return false;
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = characterCount();
        return true;
    }
    const qsizetype line = t.lineAt(byte);
    const qsizetype lineStart = t.lineStart(line);
    const int lineUnits = int(p->unitsAt(lineStart));
    // The line's end is one byte past lineEnd, so it takes in the line end, and it is capped at
    // the text size for the last line.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        // A line with its line end, as a text box gives it.
        *start = lineUnits;
        *end = int(p->unitsAt(std::min(t.lineEnd(line) + 1, t.size())));
        return true;
    }
    if (byte >= t.size()) return false;
    // The line is rebuilt as UTF-16, with a newline added on every line but the last, so that
    // offset minus lineUnits indexes into it.
    const QString s = QString::fromUtf8(t.line(line)) + (line + 1 < t.lineCount() ? QStringLiteral("\n") : QString());
    const int at = offset - lineUnits;
    if (type == QAccessible::CharBoundary) {
        *start = offset;
        *end = offset + ((at + 1 < s.size() && s[at].isHighSurrogate()) ? 2 : 1);
        return true;
    }
    // Words and sentences: found within the line, which never runs on.
    QTextBoundaryFinder finder(
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, s);
    finder.setPosition(at);
    int from = at;
    // At a boundary the piece starts at the offset itself; otherwise it starts at the previous
    // boundary.
    if (!finder.isAtBoundary()) from = int(finder.toPreviousBoundary());
    finder.setPosition(at);
    int to = int(finder.toNextBoundary());
    // The finder returns -1 where there is no boundary, so -1 is clamped to the start or end of
    // the line.
    if (from < 0) from = 0;
    if (to < 0) to = int(s.size());
    *start = lineUnits + from;
    *end = lineUnits + to;
    return true;
}

QString AccessibleLog::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                    int* endOffset) const {
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    if (!pieceAt(offset, boundaryType, &s, &e)) return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString AccessibleLog::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const {
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    if (boundaryType == QAccessible::NoBoundary) return textAtOffset(offset, boundaryType, startOffset, endOffset);
    // The piece that ends where the one at the offset begins (at the end of
    // the text, where no character is, the one that ends there).
    if (!pieceAt(offset, boundaryType, &s, &e)) s = std::min(offset, characterCount());
    // Looking up the unit just before the piece's start finds the piece that ends there; a start
    // of 0 leaves nothing before it.
    if (s <= 0 || !pieceAt(s - 1, boundaryType, &s, &e)) return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString AccessibleLog::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const {
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    if (boundaryType == QAccessible::NoBoundary) return textAtOffset(offset, boundaryType, startOffset, endOffset);
    if (!pieceAt(offset, boundaryType, &s, &e)) return QString();
    // The next piece is the one holding the unit at this piece's end; there is none once that end
    // reaches the end of the text.
    if (e >= characterCount() || !pieceAt(e, boundaryType, &s, &e)) return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QRect AccessibleLog::characterRect(int offset) const { return panel()->characterRect(panel()->byteAtUnits(offset)); }

int AccessibleLog::offsetAtPoint(const QPoint& point) const {
    // A point outside the visible viewport answers -1.
    if (!panel()->viewport()->rect().contains(panel()->viewport()->mapFromGlobal(point))) return -1;
    return int(panel()->unitsAt(panel()->offsetAtGlobal(point)));
}

// Only the start index is used; the panel scrolls to it.
void AccessibleLog::scrollToSubstring(int startIndex, int) {
    panel()->scrollToOffset(panel()->byteAtUnits(startIndex));
}

QString AccessibleLog::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run of plain text without attributes of its own.
    *startOffset = 0;
    *endOffset = characterCount();
    Q_UNUSED(offset);
    return QString();
}

}  // namespace kelmora
