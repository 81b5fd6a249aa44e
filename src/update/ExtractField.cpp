/*
 * Returns the bytes after the first occurrence of the key, up to the next marker found past it.
 */
#include "update/ExtractField.h"

#include "text/ByteOps.h"

namespace kelmora {

Text ExtractField(const Text& page, const Text& key, const Text& marker) {
    const qint64 k = ByteLength(key);
    const qint64 p = ByteFind(page, key, 1, true);
    const qint64 q = ByteFind(page, marker, p + k, false);
    return ByteMid(page, p + k, q - p - k);
}

}  // namespace kelmora
