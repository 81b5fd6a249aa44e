#pragma once
#include "text/Text.h"

namespace kelmora {

struct SplitName {
    QByteArrayView base;       // the bytes before the last "."
    QByteArrayView extension;  // the last "." and the bytes after it; "" when the name has no "."
};

// Splits a file name at its last ".", as loading and restoring do. A name
// without any "." is all base name with an empty extension, so that folder +
// base + extension is still the file's path. ('.' never occurs inside a
// double-byte character, so a byte search is safe.) The parts are views
// of `name`'s bytes.
SplitName splitName(QByteArrayView name);

// Where the extension of splitName begins: the byte position of the last
// ".", or the name's length when it has none.
qsizetype extensionStart(QByteArrayView name);

}  // namespace kelmora
