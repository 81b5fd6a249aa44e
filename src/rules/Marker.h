#pragma once
// The marker modes of pages "删除" and "添加": the first occurrence of a
// marker in a name, single-byte letters compared without regard to case.
#include <optional>

#include "text/Text.h"

namespace kelmora {

// Character position (1-based) of the first occurrence of marker in name;
// -1 when absent.
//
// The containment test ignores letter case byte by byte (ByteFind), the
// second byte of a double-byte character included, while the position search
// (CharFind) folds single-byte letters only. A name that holds the marker only
// under the byte-wise folding has no position: it counts as a name without
// the marker. An empty marker lies at position 1 of every non-empty name;
// nothing lies in an empty name.
int findMarker(const Text& name, const Text& marker);

// What the modes make of a name, nothing when the name lacks the marker.
// With p = findMarker(name, marker):
// the part before the marker, CharLeft(name, p - 1);
std::optional<Text> textBeforeMarker(const Text& name, const Text& marker);
// the part after it, CharRight(name, CharLength(name) - p - CharLength(marker) + 1);
std::optional<Text> textAfterMarker(const Text& name, const Text& marker);
// the marker's occurrence replaced, ReplaceChars(name, p, CharLength(marker), replacement).
std::optional<Text> replaceMarker(const Text& name, const Text& marker, const Text& replacement);

}  // namespace kelmora
