#pragma once
// The log's text, held for a million lines and more: the UTF-8 bytes of the
// whole text, '\n' between lines, and where each line starts. Appending costs
// the bytes appended and one index entry per new line; a line, a range or the
// whole text is read without copying. The index takes four bytes a line.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

#include "text/MappedBytes.h"

namespace kelmora {

class LogText {
public:
    LogText();

    // Appends UTF-8 text at the end; each '\n' ends a line.
    void append(QByteArrayView utf8);

    // The whole text, lines separated by '\n'.
    QByteArrayView bytes() const { return bytes_.view(); }
    qsizetype size() const { return bytes_.size(); }
    // Lines: the text after the last '\n' is a line of its own, so an empty
    // text has one empty line.
    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    qsizetype lineStart(qsizetype line) const;
    // Where the line ends, before its '\n'.
    qsizetype lineEnd(qsizetype line) const;
    QByteArrayView line(qsizetype line) const;
    // The line that holds the byte at offset (the last line for the end).
    qsizetype lineAt(qsizetype offset) const;
    QByteArrayView slice(qsizetype from, qsizetype to) const;

    // Memory the text takes: the bytes and the line index, as allocated.
    qsizetype heldBytes() const;

private:
    MappedBytes bytes_;
    // Where each line starts, four bytes a line: the offset's low 32 bits;
    // the high bits grow by one at each line listed in wraps_.
    std::vector<quint32> starts_;
    std::vector<qsizetype> wraps_;
};

}  // namespace kelmora
