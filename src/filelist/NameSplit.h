#pragma once
#include "text/Text.h"

namespace kelmora {

struct SplitName {
    Text base;       // the bytes before the last "."
    Text extension;  // the last "." and the bytes after it; "" when the name has no "."
};

// Splits a file name at its last ".", as loading and restoring do. A name
// without any "." is all base name with an empty extension, so that folder +
// base + extension is still the file's path. ('.' never occurs inside a
// double-byte character, so a byte search is safe.)
SplitName splitName(const Text& name);

// Where the extension of splitName begins: the byte position of the last
// ".", or the name's length when it has none.
qsizetype extensionStart(const Text& name);

}  // namespace kelmora
