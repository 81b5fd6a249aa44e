#include "text/ControlPictures.h"

namespace kelmora {
namespace {

// The brackets of a mark: U+301A and U+301B, which the program's font draws.
constexpr char16_t kOpen = 0x301A;
constexpr char16_t kClose = 0x301B;

// The Control Pictures block's symbols of the control characters (U+2400 to
// U+2421) and the few after them.
constexpr char32_t kPicturesFirst = 0x2400;
constexpr char32_t kPicturesLast = 0x2426;

// Where the first character that may need a mark starts, or the size when
// there is none. Every character shown as a mark is a control byte or a
// four-byte character in the code page (a lead byte, then a digit byte); a
// two-byte character never is. A byte that begins no valid character also
// stops the scan, so that the careful path decides what it shows.
qsizetype firstToLookAt(QByteArrayView text) {
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F) return i;
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF || i + 1 == n) return i;
        const uchar trail = p[i + 1];
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return i;
        i += 2;
    }
    return n;
}

// Whether a character is shown as a mark rather than as itself.
bool isMarked(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:        // C0, DEL, C1
    case QChar::Other_Format:         // zero-width, direction, BOM, tags ...
    case QChar::Separator_Line:       // U+2028: would end the log line
    case QChar::Separator_Paragraph:  // U+2029
        return true;
    default: break;
    }
    // Letters that draw nothing; and the characters a mark is made of.
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == kOpen ||
           (c >= kPicturesFirst && c <= kPicturesLast);
}

void appendMark(QString& out, char32_t c) {
    if (c < 0x20) {
        out.append(QChar(char16_t(kPicturesFirst + c)));
    } else if (c == 0x7F) {
        out.append(QChar(char16_t(0x2421)));
    } else {
        out.append(QChar(kOpen));
        out.append(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
        out.append(QChar(kClose));
    }
}

// The careful path: each character of the Unicode text looked at.
QString shownUnicode(QStringView s) {
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        char32_t code = c.unicode();
        qsizetype units = 1;
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, s[i + 1]);
            units = 2;
        }
        if (isMarked(code))
            appendMark(out, code);
        else
            out.append(s.sliced(i, units));
        i += units - 1;
    }
    return out;
}

// The shown form, in the code page, of the text from where the scan stopped.
Text shownFrom(QByteArrayView text, qsizetype first) {
    return fromUnicode(shownUnicode(toUnicode(text.sliced(first))));
}

}  // namespace

QString shownName(QByteArrayView text) {
    if (firstToLookAt(text) == text.size()) return toUnicode(text);
    return shownUnicode(toUnicode(text));
}

void appendShown(Text& out, QByteArrayView text) {
    const qsizetype first = firstToLookAt(text);
    out.append(text.first(first));
    if (first == text.size()) return;
    out.append(shownFrom(text, first));
}

qsizetype shownLength(QByteArrayView text) {
    const qsizetype first = firstToLookAt(text);
    if (first == text.size()) return first;
    return first + shownFrom(text, first).size();
}

}  // namespace kelmora
