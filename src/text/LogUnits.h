#pragma once
// Positions in the log's text counted in UTF-16 code units, as assistive
// technology counts them, while the text is held as UTF-8 (LogText). The
// units before every 64 KiB of bytes are remembered as the text grows, and
// so is the last position asked for, so that a position costs at most one
// pass over 64 KiB and following the end of a growing text costs only the
// bytes appended. Nothing is counted until a position is asked for.
#include <QtGlobal>
#include <vector>

namespace kelmora {

class LogText;

class LogUnits {
public:
    // UTF-16 units in the first `bytes` bytes of the text (clamped to it).
    qsizetype unitsBefore(const LogText& text, qsizetype bytes);
    // The byte offset of the character that holds the unit at `units`: a
    // unit within a surrogate pair gives the start of its character; a
    // position past the end gives the end.
    qsizetype bytesBefore(const LogText& text, qsizetype units);

private:
    static constexpr qsizetype kChunk = qsizetype(64) * 1024;
    void extendTo(const LogText& text, qsizetype bytes);

    std::vector<qsizetype> chunkUnits_{0};  // units before byte i * kChunk
    qsizetype lastBytes_ = 0, lastUnits_ = 0;
};

}  // namespace kelmora
