#pragma once
// The log panel: a read-only text of many lines that the user can scroll,
// select and copy (mouse, Ctrl+A, Ctrl+C, the context menu) but not edit.
// It looks and scrolls as a read-only plain text box without word wrap:
// the same margins, line heights, colours, caret and scroll bars. Built for
// a million lines: the text is held once, compactly (LogText), only the
// visible lines are laid out and painted, and an append costs only the
// bytes appended.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "text/LogText.h"
#include "text/LogUnits.h"

class QTextLayout;

namespace kelmora {

class LogPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogPanel(QWidget* parent = nullptr);
    ~LogPanel() override;

    // Appends a text at the end ("\r\n", "\r" and "\n" end lines), drops the
    // selection, puts the caret at the end and scrolls it into view.
    void appendText(const QString& text);

    // The whole text, lines separated by "\n".
    QString toPlainText() const;
    // The selected text, lines separated by "\n".
    QString selectedText() const;
    bool hasSelection() const { return anchor_ != caret_; }
    void selectAll();
    void copy() const;

    const LogText& text() const { return text_; }

    // Positions for assistive technology, in UTF-16 units of the whole text.
    qsizetype unitsAt(qsizetype bytes) const { return units_.unitsBefore(text_, bytes); }
    qsizetype byteAtUnits(qsizetype units) const { return units_.bytesBefore(text_, units); }
    qsizetype caretOffset() const { return caret_; }
    qsizetype anchorOffset() const { return anchor_; }
    // Selects from anchor to caret (byte offsets) and scrolls the caret into view.
    void select(qsizetype anchor, qsizetype caret);
    // The place of a character's box on screen, global; empty when the
    // character's line is not in view.
    QRect characterRect(qsizetype offset) const;
    // The byte offset under a point on screen (global).
    qsizetype offsetAtGlobal(QPoint global) const;
    // Scrolls the line of a byte offset into view.
    void scrollToOffset(qsizetype offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Scroll bars follow the text and the size; on request the caret is
    // scrolled into view.
    void scheduleUpdate(bool toCaret);
    void settle();
    void updateScrollBars();
    void measureCharacters();
    // A character's advance for the widest-line measure; `chars` spells it.
    qreal advanceOf(char32_t code, QStringView chars);
    void scrollToCaret();
    std::unique_ptr<QTextLayout> layoutLine(qsizetype line) const;
    int lineHeight(qsizetype line) const;
    qreal caretX(qsizetype offset) const;
    // The text offset under a point of the viewport.
    qsizetype offsetAt(QPoint pos) const;
    qsizetype topLine() const;
    qreal topOffset() const;
    void setCaret(qsizetype offset, bool keepAnchor);
    void restartBlink();
    void clipSelection() const;
    // Tells assistive technology, when any listens, what was appended since
    // the last call, and where the caret and the selection are.
    void announceAppended();
    void announceCaret(qsizetype oldAnchor, qsizetype oldCaret);

    LogText text_;
    mutable LogUnits units_;
    qsizetype appendedFrom_ = -1;  // byte offset of text not yet announced; -1: none
    qsizetype anchor_ = 0;
    qsizetype caret_ = 0;
    qreal widest_ = 0;     // natural width of the widest line
    qreal lineWidth_ = 0;  // natural width of the last line so far
    bool updatePending_ = false;
    bool toCaretPending_ = false;
    bool caretOn_ = false;
    bool selecting_ = false;
    QBasicTimer blink_;
    QBasicTimer settle_;
    // Advances of characters for the widest-line measure: ASCII measured at
    // once, the rest of the BMP in pages of 256 made as their characters
    // come (NaN: not measured yet), the characters beyond it in a hash.
    qreal asciiAdvance_[128] = {};
    std::array<std::unique_ptr<qreal[]>, 256> bmpAdvance_;
    QHash<char32_t, qreal> otherAdvance_;
};

}  // namespace kelmora
