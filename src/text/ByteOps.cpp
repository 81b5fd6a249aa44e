#include "text/ByteOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "text/ByteChars.h"

namespace kelmora {
namespace {

inline uchar at(const Text& t, qsizetype i) { return uchar(t.constData()[i]); }

inline qsizetype charWidth(const Text& t, qsizetype i) { return charWidthAt(t.constData() + i, t.size() - i); }

// Does pattern lie in t at byte i? The caller makes sure it fits.
inline bool matchesAt(const Text& t, qsizetype i, const Text& pattern, bool ignoreCase) {
    const char* a = t.constData() + i;
    const char* b = pattern.constData();
    const qsizetype m = pattern.size();
    if (!ignoreCase) return std::memcmp(a, b, size_t(m)) == 0;
    for (qsizetype k = 0; k < m; ++k)
        if (foldAscii(uchar(a[k])) != foldAscii(uchar(b[k]))) return false;
    return true;
}

Text changeAsciiCase(const Text& t, char from, char to) {
    Text out = t;
    char* d = out.data();
    const int shift = to - from;
    for (qsizetype i = 0; i < out.size();) {
        const qsizetype w = charWidth(out, i);
        if (w == 1 && d[i] >= from && d[i] <= char(from + 25)) d[i] = char(d[i] + shift);
        i += w;
    }
    return out;
}

// Full-width ASCII forms (A3A1..A3FE) become their ASCII byte and the
// ideographic space (A1A1) a space; everything else is copied. A text of
// single-byte characters only (the numbers the program writes) is handed
// back itself, shared.
Text narrow(const Text& t) {
    if (isAsciiBytes(t)) return t;
    Text out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size();) {
        const qsizetype w = charWidth(t, i);
        if (w == 2) {
            const uchar lead = at(t, i), trail = at(t, i + 1);
            if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
                out.append(char(trail - 0x80));
            } else if (lead == 0xA1 && trail == 0xA1) {
                out.append(' ');
            } else {
                out.append(t.constData() + i, 2);
            }
        } else {
            out.append(t.at(i));
        }
        i += w;
    }
    return out;
}

inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int ByteLength(const Text& t) { return int(t.size()); }

Text ByteLeft(const Text& t, qint64 n) {
    if (n <= 0) return Text();
    return n >= t.size() ? t : t.left(qsizetype(n));
}

Text ByteRight(const Text& t, qint64 n) {
    if (n <= 0) return Text();
    return n >= t.size() ? t : t.right(qsizetype(n));
}

Text ByteMid(const Text& t, qint64 start, qint64 n) {
    if (start < 1 || start > t.size() || n <= 0) return Text();
    const qint64 rest = t.size() - (start - 1);
    return t.mid(qsizetype(start - 1), qsizetype(std::min(n, rest)));
}

int FirstByteCode(const Text& t) { return t.isEmpty() ? 0 : int(qint8(t.at(0))); }

int ByteFind(const Text& t, const Text& pattern, qint64 start, bool ignoreCase) {
    if (start < 1) start = 1;
    if (start > t.size()) return -1;  // nothing left to search
    if (pattern.isEmpty()) return 1;
    // Characters are counted from the first byte of the text, so a start
    // inside a double-byte character begins the search at the next one.
    const qsizetype from = qsizetype(start - 1);
    qsizetype i = 0;
    while (i < from) i += charWidth(t, i);
    const qsizetype m = pattern.size();
    for (; t.size() - i >= m; i += charWidth(t, i))
        if (matchesAt(t, i, pattern, ignoreCase)) return int(i + 1);
    return -1;
}

int ByteFindLast(const Text& t, const Text& pattern, bool ignoreCase) {
    if (t.isEmpty()) return -1;
    if (pattern.isEmpty()) return 1;
    const qsizetype m = pattern.size();
    int last = -1;
    for (qsizetype i = 0; t.size() - i >= m; i += charWidth(t, i))
        if (matchesAt(t, i, pattern, ignoreCase)) last = int(i + 1);
    return last;
}

Text ReplaceText(const Text& t, const Text& old, const Text& repl) {
    if (t.isEmpty() || old.isEmpty()) return t;
    const qsizetype m = old.size();
    Text out;
    // The characters since the last match are copied in one piece.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (t.size() - i >= m) {
        if (matchesAt(t, i, old, false)) {
            if (out.isNull()) out.reserve(t.size() + qMax<qsizetype>(0, repl.size() - m));
            out.append(t.constData() + copied, i - copied).append(repl);
            i += m;
            copied = i;
        } else {
            i += charWidth(t, i);
        }
    }
    if (out.isNull()) return t;  // no match: the text itself, shared
    out.append(t.constData() + copied, t.size() - copied);
    return out;
}

QList<Text> SplitText(const Text& t, const Text& delimiter) {
    QList<Text> pieces;
    if (t.isEmpty()) return pieces;
    if (delimiter.isEmpty()) {
        pieces.append(t);
        return pieces;
    }
    const qsizetype m = delimiter.size();
    qsizetype pieceStart = 0;
    qsizetype i = 0;
    while (t.size() - i >= m) {
        if (matchesAt(t, i, delimiter, false)) {
            pieces.append(t.mid(pieceStart, i - pieceStart));
            i += m;
            pieceStart = i;
        } else {
            i += charWidth(t, i);
        }
    }
    if (pieceStart < t.size()) pieces.append(t.mid(pieceStart));
    return pieces;
}

Text ToUpperAscii(const Text& t) { return changeAsciiCase(t, 'a', 'A'); }
Text ToLowerAscii(const Text& t) { return changeAsciiCase(t, 'A', 'a'); }

qint64 readWholeNumber(QByteArrayView s) {
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i))) ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == '+' || s.at(i) == '-')) negative = s.at(i++) == '-';
    // Accumulate as a negative number so that the most negative value fits;
    // digits beyond the range hold the value at its limit.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (; i < s.size() && s.at(i) >= '0' && s.at(i) <= '9'; ++i) {
        const int d = s.at(i) - '0';
        if (v < (lowest + d) / 10) {
            v = lowest;
        } else {
            v = v * 10 - d;
        }
    }
    if (negative) return v;
    return v == lowest ? std::numeric_limits<qint64>::max() : -v;
}

qint32 ClampToInt32(qint64 v) {
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint64 ToInteger64(const Text& t) { return readWholeNumber(narrow(t)); }
qint32 ToInteger(const Text& t) { return ClampToInt32(ToInteger64(t)); }

Text ToText(qint64 value) { return Text::number(value); }

Text ToText(double value) {
    if (std::isnan(value)) return Text("nan");
    if (std::isinf(value)) return Text(value < 0 ? "-inf" : "inf");
    if (value == 0) return Text("0");
    // Round to 13 significant digits, then write them out positionally
    // (never in exponent form) without trailing zeros.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12e", value);
    const char* p = buf;
    Text out;
    if (*p == '-') {
        out.append('-');
        ++p;
    }
    Text digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.append(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    // digits d1 d2 ... stand for d1.d2... × 10^exponent.
    const int intDigits = exponent + 1;
    if (intDigits <= 0) {
        out.append("0.");
        out.append(Text(-intDigits, '0'));
        out.append(digits);
    } else if (intDigits >= digits.size()) {
        out.append(digits);
        out.append(Text(intDigits - digits.size(), '0'));
    } else {
        out.append(digits.left(intDigits));
        out.append('.');
        out.append(digits.mid(intDigits));
    }
    return out;
}

}  // namespace kelmora
