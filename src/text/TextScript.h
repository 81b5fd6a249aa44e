#pragma once
// The character-level routines. Positions and counts are characters: UTF-16
// code units of the text decoded from the program's code page, exactly as the
// script library computes them (String.length, indexOf, slice): texts go in
// decoded from the code page to UTF-16 and results come back encoded.
//
// A result never holds half a character: of a surrogate pair cut by a count,
// a half still unpaired in the result is dropped, not encoded. Wherever the
// library's own result is well formed, the routine gives exactly that.
#include "text/Text.h"

namespace kelmora {

int CharLength(const Text& t);
// 1-based position of the first occurrence at or after character start (0 and 1
// both mean the first character), -1 when absent. lowerCase: both texts go
// through ToLowerAscii first.
int CharFind(const Text& t, const Text& pattern, int start = 0, bool lowerCase = false);
Text CharLeft(const Text& t, int n);
Text CharRight(const Text& t, int n);
Text ReplaceChars(const Text& t, int pos, int count, const Text& replacement);

}  // namespace kelmora
