/*
 * Holds the log as one growing block of bytes plus an index of where each line starts. Each start
 * keeps only its low 32 bits, and wraps_ records the line at which each further 4 GiB boundary is
 * crossed. append copies the bytes and then indexes every byte that follows a '\n'. lineStart
 * rebuilds the full offset from those two parts, and lineEnd, line and lineAt are all built on it.
 */
#include "text/LogText.h"

#include <algorithm>
#include <cstring>

namespace kelmora {
namespace {

// Storage grows by a quarter at a time: appends stay amortised constant and
// at most a quarter of what is held lies unused.
qsizetype grown(qsizetype held, qsizetype needed) { return std::max(needed, held + held / 4 + 4096); }

}  // namespace

// The single start at 0 is the first line, so lineCount is at least one even for an empty text.
LogText::LogText() : starts_{0} {}

void LogText::append(QByteArrayView utf8) {
    if (utf8.isEmpty()) return;
    const qsizetype base = bytes_.size();
    const qsizetype needed = base + utf8.size();
    // For example, a capacity of 8192 that needs 9000 bytes reserves max(9000, 8192 + 2048 + 4096)
    // = 14336.
    if (needed > bytes_.capacity()) bytes_.reserve(grown(bytes_.capacity(), needed));
    bytes_.append(utf8);

    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))));) {
        ++p;
        if (starts_.size() == starts_.capacity())
            starts_.reserve(size_t(grown(qsizetype(starts_.capacity()), qsizetype(starts_.size()) + 1)));
        // Each 4 GiB boundary is recorded once, as the current line count, which is the index of
        // the line about to be added; from that line on, lineStart adds one to the high bits.
        const qsizetype start = base + (p - begin);
        while ((start >> 32) > qsizetype(wraps_.size())) wraps_.push_back(lineCount());
        starts_.push_back(quint32(start));
    }
}

qsizetype LogText::lineStart(qsizetype line) const {
    const qsizetype high = std::upper_bound(wraps_.begin(), wraps_.end(), line) - wraps_.begin();
    return (high << 32) | starts_[size_t(line)];
}

qsizetype LogText::lineEnd(qsizetype line) const {
    // The next line starts just after this line's '\n', hence the minus one; the last line runs to
    // the end of the bytes.
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 : bytes_.size();
}

QByteArrayView LogText::line(qsizetype line) const { return slice(lineStart(line), lineEnd(line)); }

qsizetype LogText::lineAt(qsizetype offset) const {
    // The last line that starts at or before offset.
    qsizetype low = 0, high = lineCount();
    // Starts ascend and lineStart(0) is 0, so low always holds a line that starts at or before a
    // non-negative offset.
    while (high - low > 1) {
        const qsizetype mid = low + (high - low) / 2;
        if (lineStart(mid) <= offset)
            low = mid;
        else
            high = mid;
    }
    return low;
}

QByteArrayView LogText::slice(qsizetype from, qsizetype to) const {
    from = std::clamp<qsizetype>(from, 0, bytes_.size());
    // An inverted range gives an empty view rather than a negative length.
    to = std::clamp<qsizetype>(to, from, bytes_.size());
    return bytes_.view().sliced(from, to - from);
}

qsizetype LogText::heldBytes() const {
    return bytes_.capacity() + qsizetype(starts_.capacity() * sizeof(quint32)) +
           qsizetype(wraps_.capacity() * sizeof(qsizetype));
}

}  // namespace kelmora
