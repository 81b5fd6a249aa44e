/*
 * Counts characters and finds byte offsets directly on the bytes of texts made only of single
 * bytes and valid two-byte codes, then replaces a span of characters by copying bytes.
 * FastReplaceChars counts once with SimpleCharCount, falls back to ReplaceChars when the text is
 * not simple or the routines are missing, turns the span's ends into byte offsets with
 * SimpleByteOffset, and joins the kept bytes with JoinBytes.
 */
#include "rules/SimpleText.h"

#include <algorithm>
#include <cstring>

#include "text/ByteChars.h"
#include "text/TextScript.h"

namespace kelmora {
namespace {

inline bool isLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
inline bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Where CharRight(t, n) of a text of L characters begins, in characters: n
// above L counts from the end once more, then clamps; L for n of 0 or less.
qint64 rightStart(qint64 L, qint64 n) {
    if (n <= 0) return L;
    const qint64 start = L - n;
    return start < 0 ? std::max<qint64>(start + L, 0) : start;
}

}  // namespace

qint64 SimpleCharCount(const Text& t) {
    const uchar* p = reinterpret_cast<const uchar*>(t.constData());
    const qsizetype n = t.size();
    qint64 count = 0;
    for (qsizetype i = 0; i < n; ++count) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // A byte of 0x80 or above must be a lead byte with a valid trail byte after it; anything
        // else makes the text not simple.
        if (!isLead(p[i]) || i + 1 >= n || !isTrail(p[i + 1])) return -1;
        i += 2;
    }
    return count;
}

bool IsSimpleText(const Text& t) { return SimpleCharCount(t) >= 0; }

qsizetype SimpleByteOffset(const Text& t, qint64 chars) {
    const char* p = t.constData();
    const qsizetype n = t.size();
    qsizetype i = 0;
    for (qint64 c = 0; c < chars && i < n; ++c) i += CharWidthAt(p + i, n - i);
    return i;
}

Text FastReplaceChars(const Text& t, int pos, int count, const Text& replacement) {
    const qint64 L = HasTextScript() ? SimpleCharCount(t) : -1;
    if (L < 0) return ReplaceChars(t, pos, count, replacement);
    if (t.isEmpty()) return Text();
    // A position below 1 counts as 1; one past the last character leaves the text unchanged.
    const qint64 p = std::max(pos, 1);
    if (p > L) return t;
    const qsizetype left = SimpleByteOffset(t, p - 1);
    // With 5 characters, pos 2 and count 2: rightStart(5, 2) is 3, so characters 4 and 5 are kept
    // after the replacement.
    const qsizetype right = SimpleByteOffset(t, rightStart(L, L - p - qint64(count) + 1));
    return JoinBytes(t.constData(), left, replacement, t.constData() + right, t.size() - right);
}

Text JoinBytes(const char* a, qsizetype aSize, const Text& b, const char* c, qsizetype cSize) {
    Text out(aSize + b.size() + cSize, Qt::Uninitialized);
    char* w = out.data();
    std::memcpy(w, a, size_t(aSize));
    std::memcpy(w + aSize, b.constData(), size_t(b.size()));
    std::memcpy(w + aSize + b.size(), c, size_t(cSize));
    return out;
}

}  // namespace kelmora
