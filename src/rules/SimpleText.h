#pragma once
// Character positions read off the bytes, for the texts where that gives what
// the character routines (text/TextScript.h) give: a simple text is one whose
// every character is either a byte below 0x80 or a two-byte code of the code
// page (first byte 0x81 to 0xFE, second byte 0x40 to 0x7E or 0x80 to 0xFE).
// Each such character decodes to exactly one UTF-16 unit and encodes back to
// the same bytes, so counting characters is counting these byte groups.
// Four-byte codes, stray bytes and a first byte at the very end make a text
// not simple; the routines then handle it.
#include "text/Text.h"

namespace kelmora {

bool IsSimpleText(const Text& t);

// Byte offset of the character that follows the first `chars` characters of
// a simple text; its size when it has fewer.
qsizetype SimpleByteOffset(const Text& t, qint64 chars);

// Number of characters of a simple text; -1 when the text is not simple.
qint64 SimpleCharCount(const Text& t);

// a + b + c, the parts given as bytes, in one allocation.
Text JoinBytes(const char* a, qsizetype aSize, const Text& b, const char* c, qsizetype cSize);

// Exactly ReplaceChars(t, pos, count, replacement), without decoding when the
// text is simple and the routines are available.
Text FastReplaceChars(const Text& t, int pos, int count, const Text& replacement);

}  // namespace kelmora
