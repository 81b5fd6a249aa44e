#pragma once
// Byte-level operations on program texts. Positions are 1-based and count
// bytes; a search that finds nothing gives -1. A character, at this level,
// is one byte below 0x80, or a byte of 0x80 or above with the byte after it
// (such a byte as the very last byte stands alone): every search and
// comparison steps from character to character and never matches at the
// second byte of a double-byte character.
#include <QList>

#include "text/Text.h"

namespace kelmora {

int ByteLength(const Text& t);
// The first / last n bytes; the whole text when n is at least its length; "" for n <= 0.
Text ByteLeft(const Text& t, qint64 n);
Text ByteRight(const Text& t, qint64 n);
// n bytes from byte start, cut at the end; "" when start < 1, start beyond the end, or n <= 0.
Text ByteMid(const Text& t, qint64 start, qint64 n);
// The first byte as a signed 8-bit value (-128..127); 0 for "".
int FirstByteCode(const Text& t);
// First occurrence at or after byte start (1 when below 1). Characters are
// counted from the text's first byte: a start on the second byte of a
// double-byte character searches from the character after it.
int ByteFind(const Text& t, const Text& pattern, qint64 start = 1, bool ignoreCase = false);
// Last occurrence (matches may overlap).
int ByteFindLast(const Text& t, const Text& pattern, bool ignoreCase = false);
// Every occurrence of old replaced by repl, left to right, letter case significant.
Text ReplaceText(const Text& t, const Text& old, const Text& repl);
QList<Text> SplitText(const Text& t, const Text& delimiter);
Text ToUpperAscii(const Text& t);
Text ToLowerAscii(const Text& t);
// Full-width forms narrowed, leading blanks skipped, optional sign, digits. 0 when none.
qint32 ToInteger(const Text& t);
// The same reading in 64 bits, for values that must not wrap (ages, sums).
qint64 ToInteger64(const Text& t);
// The decimal whole number the bytes start with, as ToInteger64 reads it but
// without narrowing: leading blanks skipped, an optional sign, the digits up
// to the first other byte (0 when none), held at the limits of 64 bits.
qint64 readWholeNumber(QByteArrayView s);
// v held at the limits of 32 bits.
qint32 ClampToInt32(qint64 v);
Text ToText(qint64 value);
// Up to 13 significant digits, no trailing zeros, no point when integral.
Text ToText(double value);
inline Text ToText(int value) { return ToText(qint64(value)); }

}  // namespace kelmora
