#pragma once
// The list of files a drop carries: a text/uri-list, one address a line
// (lines end in CR LF; a bare LF is taken too; lines starting with '#' are
// comments). Only file addresses of this machine count: no host,
// "localhost" or the machine's own name.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kelmora {

// The paths of the list's local files, in its order, percent-decoded into the
// file system's bytes (so a name that is not valid UTF-8 arrives as it is).
// Other addresses, and file addresses without a path, are passed over.
QList<QByteArray> localPathsOfUriList(QByteArrayView uriList, QByteArrayView hostName);

// Whether the list holds a local file; it stops looking at the first one.
bool uriListHoldsLocalFile(QByteArrayView uriList, QByteArrayView hostName);

}  // namespace kelmora
