#include "filelist/NameSplit.h"

namespace kelmora {

SplitName splitName(const Text& name) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) return {name, Text()};
    return {name.left(dot), name.mid(dot)};
}

}  // namespace kelmora
