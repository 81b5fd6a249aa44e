#include "text/ScriptLibrary.h"

#include <algorithm>

namespace kelmora::script {
namespace {

// How String.prototype.slice reads a relative index: negative counts from
// the end, then clamped into 0..len.
qint64 relativeIndex(qint64 index, qint64 len) {
    return index < 0 ? std::max<qint64>(len + index, 0) : std::min(index, len);
}

}  // namespace

qint64 Length(QStringView t) { return t.size(); }

qint64 Find(QStringView t, QStringView r, qint64 i) {
    // indexOf clamps its position into 0..len; an empty search string is
    // found right there.
    const qint64 from = std::clamp<qint64>(i - 1, 0, t.size());
    return t.indexOf(r, qsizetype(from)) + 1;
}

QStringView Left(QStringView t, qint64 s) {
    const qint64 end = relativeIndex(s, t.size());
    return t.first(qsizetype(end));
}

QStringView Right(QStringView t, qint64 s) {
    const qint64 start = relativeIndex(t.size() - s, t.size());
    return t.sliced(qsizetype(start));
}

}  // namespace kelmora::script
