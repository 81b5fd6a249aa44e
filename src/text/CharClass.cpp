// Character classes and the two filters that rebuild a name class by class.
#include "text/CharClass.h"

#include <array>
#include <cstring>

#include "text/ByteChars.h"
#include "text/PinyinTable.h"

namespace kelmora {
namespace {

// Class from the first byte (as a signed value) and, for a byte of 0x80 or
// above, the second: such a character is Chinese text exactly when the
// pinyin table has a reading for it.
constexpr CharClass classify(const uchar* p, qsizetype len) {
    const int c = len > 0 ? int(static_cast<signed char>(p[0])) : 0;
    if (c >= 48 && c <= 58) return CharClass::Digit;  // '0'..'9' and ':'
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122)) return CharClass::Letter;
    if (c == 32) return CharClass::Space;
    if (c < 0 && len >= 2) {
        const int cell = pinyin::cellIndex(p[0], p[1]);
        if (cell >= 0 && pinyin::kCells[cell][0] != 0) return CharClass::Hanzi;
    }
    return CharClass::Symbol;
}

// Byte length of the character at p (n bytes remain, n >= 1): charWidthAt,
// except that a NUL byte, whose signed value is not above 0, goes with the
// byte after it too, and that a four-byte character (outside the two-byte
// code page: emoji and the like) is taken whole: read as two pairs it would
// be two symbols anyway, and taking it whole keeps a filter from ever
// separating its halves.
qsizetype charSize(const uchar* p, qsizetype n) {
    if (p[0] == 0) return n >= 2 ? 2 : 1;
    if (n >= 4 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x30 && p[1] <= 0x39 && p[2] >= 0x81 && p[2] <= 0xFE &&
        p[3] >= 0x30 && p[3] <= 0x39)
        return 4;
    return charWidthAt(p, n);
}

// Writes the capitalised reading (or its first letter) at w; returns the end.
char* putCapitalized(char* w, const char* reading, bool initialOnly) {
    *w++ = char(reading[0] - 'a' + 'A');
    if (!initialOnly)
        for (const char* r = reading + 1; *r; ++r) *w++ = *r;
    return w;
}

char* put(char* w, const char* from, qsizetype len) {
    std::memcpy(w, from, size_t(len));
    return w + len;
}

// The class of each one-byte character from 1 to 127, as classify gives it.
constexpr auto kOneByteClass = [] {
    std::array<CharClass, 128> classes{};
    for (int c = 0; c < 128; ++c) {
        const uchar b = uchar(c);
        classes[size_t(c)] = classify(&b, 1);
    }
    return classes;
}();

constexpr unsigned bit(CharClass c) { return 1u << unsigned(c); }

}  // namespace

Text charClassName(CharClass c) {
    switch (c) {
    case CharClass::Digit: return lit("数字");
    case CharClass::Letter: return lit("字母");
    case CharClass::Space: return lit("空格");
    case CharClass::Hanzi: return lit("文字");
    case CharClass::Symbol: break;
    }
    return lit("符号");
}

CharClass charClassOf(const Text& ch) { return classify(reinterpret_cast<const uchar*>(ch.constData()), ch.size()); }

// Both filters write into one buffer sized for the longest outcome (a
// reading is at most six letters for two bytes) and trim it at the end.
Text KeepFilter(const Text& t, const KeepOptions& o) {
    const qsizetype n = t.size();
    Text out(o.pinyin ? n * 3 : n, Qt::Uninitialized);
    char* w = out.data();
    const char* s = t.constData();
    const uchar* p = reinterpret_cast<const uchar*>(s);
    for (qsizetype a = 0; a < n;) {
        const qsizetype len = charSize(p + a, n - a);
        switch (classify(p + a, len)) {
        case CharClass::Letter:
            if (o.letters) w = put(w, s + a, len);
            break;
        case CharClass::Digit:
            if (o.digits) w = put(w, s + a, len);
            break;
        case CharClass::Symbol:
            if (o.symbols) w = put(w, s + a, len);
            break;
        case CharClass::Hanzi:
            if (o.pinyin || o.initials)
                w = putCapitalized(w, pinyin::reading(pinyin::cellIndex(p[a], p[a + 1]), 0), !o.pinyin);
            else
                w = put(w, s + a, len);
            break;
        case CharClass::Space: break;
        }
        a += len;
    }
    out.truncate(w - out.constData());
    return out;
}

Text DropFilter(const Text& t, const DropOptions& o) {
    const unsigned drop = (o.letters ? bit(CharClass::Letter) : 0) | (o.hanzi ? bit(CharClass::Hanzi) : 0) |
                          (o.digits ? bit(CharClass::Digit) : 0) | (o.symbols ? bit(CharClass::Symbol) : 0);
    const qsizetype n = t.size();
    Text out(n, Qt::Uninitialized);
    char* w = out.data();
    const char* s = t.constData();
    const uchar* p = reinterpret_cast<const uchar*>(s);
    for (qsizetype a = 0; a < n;) {
        const uchar b = p[a];
        if (b != 0 && b < 0x80) {  // one byte: most characters of most names
            if (!(drop & bit(kOneByteClass[b]))) *w++ = char(b);
            ++a;
            continue;
        }
        const qsizetype len = charSize(p + a, n - a);
        if (!(drop & bit(classify(p + a, len)))) w = put(w, s + a, len);
        a += len;
    }
    out.truncate(w - out.constData());
    return out;
}

}  // namespace kelmora
