#include "rules/Marker.h"

#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {

int FindMarker(const Text& name, const Text& marker) {
    if (ByteFind(name, marker, 1, true) == -1) return -1;
    return CharFind(name, marker, 0, true);
}

}  // namespace kelmora
