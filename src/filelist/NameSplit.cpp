#include "filelist/NameSplit.h"

namespace kelmora {

qsizetype extensionStart(const Text& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name.size() : dot;
}

SplitName splitName(const Text& name) {
    const qsizetype dot = extensionStart(name);
    if (dot == name.size()) return {name, Text()};
    return {name.left(dot), name.mid(dot)};
}

}  // namespace kelmora
