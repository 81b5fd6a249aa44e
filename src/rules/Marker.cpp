/*
 * Finds a marker in a name and cuts or replaces around it, all in character positions counted from
 * 1.
 */
#include "rules/Marker.h"

#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {

int findMarker(const Text& name, const Text& marker) {
    if (ByteFind(name, marker, 1, true) == -1) return -1;
    return CharFind(name, marker, 0, true);
}

std::optional<Text> textBeforeMarker(const Text& name, const Text& marker) {
    const int p = findMarker(name, marker);
    if (p == -1) return std::nullopt;
    // With the marker at p = 3, characters 1 and 2 are kept.
    return CharLeft(name, p - 1);
}

std::optional<Text> textAfterMarker(const Text& name, const Text& marker) {
    const int p = findMarker(name, marker);
    if (p == -1) return std::nullopt;
    // A 10-character name with a 2-character marker at p = 4 keeps 10 - 4 - 2 + 1 = 5 characters,
    // those from 6 on.
    return CharRight(name, CharLength(name) - p - CharLength(marker) + 1);
}

std::optional<Text> replaceMarker(const Text& name, const Text& marker, const Text& replacement) {
    const int p = findMarker(name, marker);
    if (p == -1) return std::nullopt;
    return ReplaceChars(name, p, CharLength(marker), replacement);
}

}  // namespace kelmora
