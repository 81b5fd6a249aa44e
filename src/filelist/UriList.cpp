#include "filelist/UriList.h"

namespace kelmora {
namespace {

bool sameAsciiText(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The still encoded path of a file address of this machine; empty for any
// other line.
QByteArrayView localPathOf(QByteArrayView line, QByteArrayView hostName) {
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.chop(1);
    constexpr QByteArrayView kScheme("file:");
    if (line.size() <= kScheme.size() || !sameAsciiText(line.first(kScheme.size()), kScheme)) return {};
    QByteArrayView rest = line.sliced(kScheme.size());
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0) return {};
        const QByteArrayView host = rest.first(slash);
        if (!host.isEmpty() && !sameAsciiText(host, "localhost") && !sameAsciiText(host, hostName)) return {};
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/')) return {};
    // A query or fragment is not part of the path ('#' and '?' in a name come encoded).
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (rest[i] == '?' || rest[i] == '#') return rest.first(i);
    return rest;
}

// Calls take(path) for each local file's encoded path until it returns false.
template <class Take>
void forEachLocalPath(QByteArrayView list, QByteArrayView hostName, Take take) {
    qsizetype at = 0;
    while (at < list.size()) {
        qsizetype end = list.indexOf('\n', at);
        if (end < 0) end = list.size();
        const QByteArrayView line = list.sliced(at, end - at);
        at = end + 1;
        if (line.startsWith('#')) continue;
        const QByteArrayView path = localPathOf(line, hostName);
        if (!path.isEmpty() && !take(path)) return;
    }
}

}  // namespace

QList<QByteArray> localPathsOfUriList(QByteArrayView uriList, QByteArrayView hostName) {
    QList<QByteArray> paths;
    forEachLocalPath(uriList, hostName, [&](QByteArrayView path) {
        paths.append(QByteArray::fromPercentEncoding(path.toByteArray()));
        return true;
    });
    return paths;
}

bool uriListHoldsLocalFile(QByteArrayView uriList, QByteArrayView hostName) {
    bool found = false;
    forEachLocalPath(uriList, hostName, [&](QByteArrayView) {
        found = true;
        return false;
    });
    return found;
}

}  // namespace kelmora
