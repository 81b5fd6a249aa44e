#include "text/Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kelmora {
namespace {

// Converters keep state between calls unless told not to; a fresh stateless
// converter per thread avoids gluing a trailing lead byte onto the next text.
QStringDecoder& decoder() {
    thread_local QStringDecoder d("GB18030", QStringConverter::Flag::Stateless);
    return d;
}

QStringEncoder& encoder() {
    thread_local QStringEncoder e("GB18030", QStringConverter::Flag::Stateless);
    return e;
}

bool hasLoneSurrogate(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate()) {
            if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        if (c.isLowSurrogate()) return true;
    }
    return false;
}

QString withoutLoneSurrogates(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(s[++i]);
        } else if (!c.isSurrogate()) {
            out.append(c);
        }
    }
    return out;
}

// ASCII is the same bytes in UTF-8 and in GB18030: most names need no
// converter at all.
bool isAscii(QByteArrayView bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

bool isAscii(QStringView s) {
    char16_t any = 0;
    for (const QChar c : s) any |= c.unicode();
    return any < 0x80;
}

}  // namespace

Text fromUnicode(QStringView s) {
    if (s.isEmpty()) return Text();
    if (isAscii(s)) return s.toLatin1();
    QStringEncoder& enc = encoder();
    enc.resetState();
    if (hasLoneSurrogate(s)) return enc.encode(withoutLoneSurrogates(s));
    return enc.encode(s);
}

QString toUnicode(const Text& t) {
    if (t.isEmpty()) return QString();
    if (isAscii(t)) return QString::fromLatin1(t);
    QStringDecoder& dec = decoder();
    dec.resetState();
    return dec.decode(t);
}

Text lit(const char* utf8) { return fromUnicode(QString::fromUtf8(utf8)); }

std::optional<Text> fromFileName(const char* bytes, qsizetype size) {
    thread_local QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    utf8.resetState();
    const QByteArrayView raw(bytes, size);
    if (isAscii(raw)) return Text(bytes, size);
    QString s = utf8.decode(raw);
    if (utf8.hasError() || s.toUtf8() != raw) return std::nullopt;
    return fromUnicode(s);
}

std::optional<QByteArray> toFileName(const Text& t) {
    if (t.contains('\0')) return std::nullopt;
    if (isAscii(t)) return t;
    QStringDecoder& dec = decoder();
    dec.resetState();
    QString s = dec.decode(t);
    if (dec.hasError() || fromUnicode(s) != t) return std::nullopt;
    return s.toUtf8();
}

}  // namespace kelmora
