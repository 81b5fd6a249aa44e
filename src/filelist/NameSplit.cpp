/*
 * Splits a name at its last dot: "a.tar.gz" gives base "a.tar" and extension ".gz".
 */
#include "filelist/NameSplit.h"

namespace kelmora {

qsizetype extensionStart(QByteArrayView name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name.size() : dot;
}

SplitName splitName(QByteArrayView name) {
    const qsizetype dot = extensionStart(name);
    if (dot == name.size()) return {name, QByteArrayView()};
    return {name.first(dot), name.sliced(dot)};
}

}  // namespace kelmora
