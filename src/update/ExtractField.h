#pragma once
#include "text/Text.h"

namespace kelmora {

// One field of the update page, written as key + value + closing marker, for
// example "版本=" + "2" + "[版本]". The key (with its "=") is found anywhere in
// the page, letter case ignored; the value runs up to the first marker after
// it. A key without a marker after it gives "". A page without the key still
// gives the bytes from position ByteLength(key) - 1 up to the first marker at
// or after that position, as the three steps below work out.
Text ExtractField(const Text& page, const Text& key, const Text& marker);

}  // namespace kelmora
