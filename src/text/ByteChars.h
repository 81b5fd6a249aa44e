#pragma once
// Small helpers on the bytes of a program text, shared by the text
// operations, the character classes and the rules' fast paths.
#include <QByteArrayView>

namespace kelmora {

// Bytes in the character at p, with n >= 1 bytes left: a byte of 0x80 or
// above goes with the byte after it, and stands alone as the last byte.
inline qsizetype charWidthAt(const uchar* p, qsizetype n) { return (p[0] >= 0x80 && n >= 2) ? 2 : 1; }
inline qsizetype charWidthAt(const char* p, qsizetype n) { return charWidthAt(reinterpret_cast<const uchar*>(p), n); }

// Whether every byte is below 0x80: such a text is the same bytes in ASCII,
// UTF-8 and the code page.
inline bool isAsciiBytes(QByteArrayView bytes) {
    uchar any = 0;
    for (const char c : bytes) any |= uchar(c);
    return any < 0x80;
}

// A single-byte capital letter lowered; every other byte as it is.
inline uchar foldAscii(uchar c) { return (c >= 'A' && c <= 'Z') ? uchar(c + ('a' - 'A')) : c; }

}  // namespace kelmora
