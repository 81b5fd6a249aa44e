#include "text/Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "text/ByteChars.h"

namespace kelmora {
namespace {

// One converter of each kind per thread, stateless, so that a trailing lead
// byte is never glued onto the next text. Once a conversion meets bytes or
// characters it cannot convert, the converter reports an error on every later
// call, even after resetState() (ICU-backed converters keep the flag), so it
// is replaced by a new one after each error.
QStringDecoder& gbDecoder() {
    thread_local QStringDecoder d("GB18030", QStringConverter::Flag::Stateless);
    return d;
}

QStringEncoder& gbEncoder() {
    thread_local QStringEncoder e("GB18030", QStringConverter::Flag::Stateless);
    return e;
}

// A name may begin with U+FEFF like with any other character: the decoder
// must keep it, not take it for a byte-order mark and drop it.
constexpr QStringConverter::Flags kUtf8Flags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringDecoder& utf8Decoder() {
    thread_local QStringDecoder d(QStringConverter::Utf8, kUtf8Flags);
    return d;
}

// GB18030 bytes -> Unicode; *ok tells whether every byte converted.
QString decodeGb(QByteArrayView bytes, bool* ok = nullptr) {
    QStringDecoder& d = gbDecoder();
    QString s = d.decode(bytes);
    const bool clean = !d.hasError();
    if (!clean) d = QStringDecoder("GB18030", QStringConverter::Flag::Stateless);
    if (ok) *ok = clean;
    return s;
}

QByteArray encodeGb(QStringView s) {
    QStringEncoder& e = gbEncoder();
    QByteArray bytes = e.encode(s);
    if (e.hasError()) e = QStringEncoder("GB18030", QStringConverter::Flag::Stateless);
    return bytes;
}

// UTF-8 bytes -> Unicode; *ok tells whether the bytes were valid UTF-8.
QString decodeUtf8(QByteArrayView bytes, bool* ok) {
    QStringDecoder& d = utf8Decoder();
    QString s = d.decode(bytes);
    *ok = !d.hasError();
    if (!*ok) d = QStringDecoder(QStringConverter::Utf8, kUtf8Flags);
    return s;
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

// ASCII is the same bytes in UTF-8 and in GB18030 (isAsciiBytes for bytes): most
// names need no converter at all.
bool isAscii(QStringView s) {
    char16_t any = 0;
    for (const QChar c : s) any |= c.unicode();
    return any < 0x80;
}

}  // namespace

Text fromUnicode(QStringView s) {
    if (s.isEmpty()) return Text();
    if (isAscii(s)) return s.toLatin1();
    if (hasLoneSurrogate(s)) return encodeGb(withoutLoneSurrogates(s));
    return encodeGb(s);
}

QString toUnicode(QByteArrayView t) {
    if (t.isEmpty()) return QString();
    if (isAsciiBytes(t)) return QString::fromLatin1(t);
    return decodeGb(t);
}

Text lit(const char* utf8) { return fromUnicode(QString::fromUtf8(utf8)); }

std::optional<QString> unicodeOfFileName(QByteArrayView bytes) {
    bool ok = false;
    QString s = decodeUtf8(bytes, &ok);
    if (!ok || s.toUtf8() != bytes) return std::nullopt;
    return s;
}

std::optional<Text> fromFileName(const char* bytes, qsizetype size) {
    const QByteArrayView raw(bytes, size);
    if (isAsciiBytes(raw)) return Text(bytes, size);
    const std::optional<QString> s = unicodeOfFileName(raw);
    if (!s) return std::nullopt;
    return fromUnicode(*s);
}

std::optional<QByteArray> toFileName(const Text& t) {
    if (t.contains('\0')) return std::nullopt;
    if (isAsciiBytes(t)) return t;
    bool ok = false;
    const QString s = decodeGb(t, &ok);
    if (!ok || fromUnicode(s) != t) return std::nullopt;
    return s.toUtf8();
}

}  // namespace kelmora
