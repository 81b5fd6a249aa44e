#pragma once
// The program's text type: a name or message as bytes in the Chinese
// multibyte code page. We hold GB18030, the superset of GBK: every GBK
// character is the same one or two bytes, and every other Unicode character
// still has a form (four bytes), so any file name round-trips unchanged.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace kelmora {

using Text = QByteArray;

// Unicode -> program text. A lone surrogate (half of a character outside the
// BMP) has no form and is dropped, so the result is never malformed.
Text fromUnicode(QStringView s);

// Program text -> Unicode, for display and for the character routines.
// Bytes that are not valid GB18030 decode to U+FFFD, except an incomplete
// character at the very end, which is dropped.
QString toUnicode(QByteArrayView t);

// A literal written in the source (UTF-8) as a program text.
Text lit(const char* utf8);

// A name as the file system holds it (UTF-8 bytes) -> program text.
// Nothing when the bytes are not valid UTF-8: such a name cannot be shown
// or renamed safely.
std::optional<Text> fromFileName(const char* bytes, qsizetype size);
inline std::optional<Text> fromFileName(const QByteArray& bytes) {
    return fromFileName(bytes.constData(), bytes.size());
}

// A name as the file system holds it (UTF-8 bytes) -> Unicode, a leading
// U+FEFF kept. Nothing when the bytes are not valid UTF-8.
std::optional<QString> unicodeOfFileName(QByteArrayView bytes);

// Program text -> the UTF-8 bytes the file system takes. Nothing when the
// text is not valid GB18030 (it would be mangled) or holds a NUL byte.
std::optional<QByteArray> toFileName(const Text& t);

}  // namespace kelmora
