#include "text/LogUnits.h"

#include <algorithm>

#include "text/LogText.h"

namespace kelmora {
namespace {

// UTF-16 units of whole UTF-8 characters: one for every lead byte, two for
// the lead byte of a four-byte character (beyond the BMP).
qsizetype unitsIn(QByteArrayView bytes) {
    qsizetype n = 0;
    for (const char c : bytes) {
        const auto b = uchar(c);
        n += (b & 0xC0) != 0x80;
        n += b >= 0xF0;
    }
    return n;
}

}  // namespace

void LogUnits::extendTo(const LogText& text, qsizetype bytes) {
    // Chunks once complete never change: the log only grows.
    for (qsizetype next = qsizetype(chunkUnits_.size()) * kChunk; next <= bytes; next += kChunk)
        chunkUnits_.push_back(chunkUnits_.back() + unitsIn(text.slice(next - kChunk, next)));
}

qsizetype LogUnits::unitsBefore(const LogText& text, qsizetype bytes) {
    bytes = std::clamp<qsizetype>(bytes, 0, text.size());
    extendTo(text, bytes);
    const qsizetype chunk = bytes / kChunk;
    qsizetype from = chunk * kChunk, units = chunkUnits_[size_t(chunk)];
    if (lastBytes_ <= bytes && lastBytes_ > from) {
        from = lastBytes_;
        units = lastUnits_;
    }
    units += unitsIn(text.slice(from, bytes));
    lastBytes_ = bytes;
    lastUnits_ = units;
    return units;
}

qsizetype LogUnits::bytesBefore(const LogText& text, qsizetype units) {
    extendTo(text, text.size());
    if (units <= 0) return 0;
    // The last chunk that starts at or before the unit.
    const auto after = std::upper_bound(chunkUnits_.begin(), chunkUnits_.end(), units);
    const qsizetype chunk = qsizetype(after - chunkUnits_.begin()) - 1;
    qsizetype at = chunk * kChunk;
    qsizetype counted = chunkUnits_[size_t(chunk)];
    const QByteArrayView b = text.bytes();
    const qsizetype size = text.size();
    // A chunk may begin inside a character: its continuation bytes count nothing.
    while (at < size) {
        const auto lead = uchar(b[at]);
        if ((lead & 0xC0) == 0x80) {
            ++at;
            continue;
        }
        const qsizetype width = lead >= 0xF0 ? 2 : 1;
        if (counted + width > units) break;
        counted += width;
        ++at;
    }
    // Back to the start of the character the scan stopped in.
    while (at > 0 && at < size && (uchar(b[at]) & 0xC0) == 0x80) --at;
    return std::min(at, size);
}

}  // namespace kelmora
