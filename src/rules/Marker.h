#pragma once
// Finding the marker of the marker modes of pages "删除" and "添加".
#include "text/Text.h"

namespace kelmora {

// Character position (1-based) of the first occurrence of marker in name,
// single-byte letters compared without regard to case; -1 when absent.
//
// The containment test ignores letter case byte by byte (ByteFind), the
// second byte of a double-byte character included, while the position search
// (CharFind) folds single-byte letters only. A name that holds the marker only
// under the byte-wise folding has no position: it counts as a name without
// the marker. An empty marker lies at position 1 of every non-empty name.
int FindMarker(const Text& name, const Text& marker);

}  // namespace kelmora
