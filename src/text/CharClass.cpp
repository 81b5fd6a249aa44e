// Character classes and the two filters that rebuild a name class by class.
#include "text/CharClass.h"

#include <cstring>

#include "text/PinyinTable.h"

namespace kelmora {
namespace {

// Class from the first byte (as a signed value) and, for a byte of 0x80 or
// above, the second: such a character is Chinese text exactly when the
// pinyin table has a reading for it.
CharClass classify(const uchar* p, qsizetype len) {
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

// Byte length of the character at p (n bytes remain, n >= 1). A byte of 0x80
// or above goes with the byte after it; a lone one at the end stands alone.
// A four-byte character (outside the two-byte code page: emoji and the like)
// is taken whole: read as two pairs it would be two symbols anyway, and
// taking it whole keeps a filter from ever separating its halves.
qsizetype charSize(const uchar* p, qsizetype n) {
    if (p[0] >= 0x80 || p[0] == 0) {
        if (n >= 4 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x30 && p[1] <= 0x39 && p[2] >= 0x81 &&
            p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39)
            return 4;
        return n >= 2 ? 2 : 1;
    }
    return 1;
}

void appendCapitalized(Text& out, const char* reading, bool initialOnly) {
    out.append(char(reading[0] - 'a' + 'A'));
    if (!initialOnly) out.append(reading + 1, qsizetype(std::strlen(reading + 1)));
}

}  // namespace

Text CharClassName(CharClass c) {
    switch (c) {
    case CharClass::Digit: return lit("数字");
    case CharClass::Letter: return lit("字母");
    case CharClass::Space: return lit("空格");
    case CharClass::Hanzi: return lit("文字");
    case CharClass::Symbol: break;
    }
    return lit("符号");
}

CharClass ClassOf(const Text& ch) {
    return classify(reinterpret_cast<const uchar*>(ch.constData()), ch.size());
}

Text KeepFilter(const Text& t, const KeepOptions& o) {
    Text out;
    out.reserve(o.pinyin ? t.size() * 3 : t.size());
    const uchar* p = reinterpret_cast<const uchar*>(t.constData());
    const qsizetype n = t.size();
    for (qsizetype a = 0; a < n;) {
        const qsizetype len = charSize(p + a, n - a);
        const char* ch = t.constData() + a;
        switch (classify(p + a, len)) {
        case CharClass::Letter:
            if (o.letters) out.append(ch, len);
            break;
        case CharClass::Digit:
            if (o.digits) out.append(ch, len);
            break;
        case CharClass::Symbol:
            if (o.symbols) out.append(ch, len);
            break;
        case CharClass::Hanzi:
            if (o.pinyin || o.initials) {
                const int cell = pinyin::cellIndex(p[a], p[a + 1]);
                appendCapitalized(out, pinyin::reading(cell, 0), !o.pinyin);
            } else {
                out.append(ch, len);
            }
            break;
        case CharClass::Space:
            break;
        }
        a += len;
    }
    return out;
}

Text DropFilter(const Text& t, const DropOptions& o) {
    Text out;
    out.reserve(t.size());
    const uchar* p = reinterpret_cast<const uchar*>(t.constData());
    const qsizetype n = t.size();
    for (qsizetype a = 0; a < n;) {
        const qsizetype len = charSize(p + a, n - a);
        bool drop = false;
        switch (classify(p + a, len)) {
        case CharClass::Letter: drop = o.letters; break;
        case CharClass::Hanzi: drop = o.hanzi; break;
        case CharClass::Digit: drop = o.digits; break;
        case CharClass::Symbol: drop = o.symbols; break;
        case CharClass::Space: break;
        }
        if (!drop) out.append(t.constData() + a, len);
        a += len;
    }
    return out;
}

}  // namespace kelmora
