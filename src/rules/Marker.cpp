#include "rules/Marker.h"

#include "rules/SimpleText.h"
#include "text/ByteChars.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {
namespace {

// Does the marker lie at a? Single-byte characters of the marker compare
// without case, its double-byte characters byte for byte, as CharFind does
// after ToLowerAscii.
bool matchesAt(const uchar* a, const uchar* b, qsizetype m) {
    for (qsizetype k = 0; k < m;) {
        if (b[k] < 0x80) {
            if (FoldAscii(a[k]) != FoldAscii(b[k])) return false;
            ++k;
        } else {
            if (a[k] != b[k] || a[k + 1] != b[k + 1]) return false;
            k += 2;
        }
    }
    return true;
}

// The byte offset of FindMarker's occurrence when both texts are simple and
// the routines are available; -1 when there is none. Nothing when the texts
// need the routines.
//
// In simple texts ByteFind and CharFind step over the same characters, so a
// match of the position search is also one of the containment test, which
// needs no run of its own.
std::optional<qsizetype> findFast(const Text& name, const Text& marker) {
    if (!HasTextScript() || !IsSimpleText(name) || !IsSimpleText(marker)) return std::nullopt;
    const qsizetype n = name.size();
    const qsizetype m = marker.size();
    if (n == 0) return -1;
    const uchar* a = reinterpret_cast<const uchar*>(name.constData());
    const uchar* b = reinterpret_cast<const uchar*>(marker.constData());
    for (qsizetype i = 0; n - i >= m; i += CharWidthAt(a + i, n - i))
        if (matchesAt(a + i, b, m)) return i;
    return -1;
}

}  // namespace

int FindMarker(const Text& name, const Text& marker) {
    if (ByteFind(name, marker, 1, true) == -1) return -1;
    return CharFind(name, marker, 0, true);
}

std::optional<Text> TextBeforeMarker(const Text& name, const Text& marker) {
    if (const auto at = findFast(name, marker)) {
        if (*at < 0) return std::nullopt;
        return name.first(*at);
    }
    const int p = FindMarker(name, marker);
    if (p == -1) return std::nullopt;
    return CharLeft(name, p - 1);
}

std::optional<Text> TextAfterMarker(const Text& name, const Text& marker) {
    if (const auto at = findFast(name, marker)) {
        if (*at < 0) return std::nullopt;
        if (*at == 0 && marker.isEmpty()) return name;
        return name.sliced(*at + marker.size());
    }
    const int p = FindMarker(name, marker);
    if (p == -1) return std::nullopt;
    return CharRight(name, CharLength(name) - p - CharLength(marker) + 1);
}

std::optional<Text> ReplaceMarker(const Text& name, const Text& marker, const Text& replacement) {
    if (const auto at = findFast(name, marker)) {
        if (*at < 0) return std::nullopt;
        const qsizetype rest = *at + marker.size();
        return JoinBytes(name.constData(), *at, replacement, name.constData() + rest, name.size() - rest);
    }
    const int p = FindMarker(name, marker);
    if (p == -1) return std::nullopt;
    return ReplaceChars(name, p, CharLength(marker), replacement);
}

}  // namespace kelmora
