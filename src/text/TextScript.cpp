#include "text/TextScript.h"

#include <QString>
#include <algorithm>
#include <limits>

#include "text/ByteOps.h"
#include "text/ScriptLibrary.h"

namespace kelmora {
namespace {

// A numeric result of the library is read as a 32-bit integer.
int toInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int CharLength(const Text& t) { return toInt(script::Length(toUnicode(t))); }

int CharFind(const Text& t, const Text& pattern, int start, bool lowerCase) {
    const qint64 found = lowerCase ? script::Find(toUnicode(ToLowerAscii(t)), toUnicode(ToLowerAscii(pattern)), start)
                                   : script::Find(toUnicode(t), toUnicode(pattern), start);
    return found != 0 ? toInt(found) : -1;
}

Text CharLeft(const Text& t, int n) { return fromUnicode(script::Left(toUnicode(t), n)); }

Text CharRight(const Text& t, int n) { return fromUnicode(script::Right(toUnicode(t), n)); }

// CharLeft(t, pos - 1) + replacement + CharRight(t, L - pos - count + 1) for
// 1 <= pos <= L, with the text decoded once, joined in UTF-16 as the library
// joins them; only the halves still unpaired in the joined text are dropped.
// A replacement decodes to whole characters, so the two halves of a pair cut
// by pos and count meet again only across an empty one (an insertion of
// nothing leaves the text as it was); otherwise the parts are encoded apart
// and the replacement keeps its own bytes.
Text ReplaceChars(const Text& t, int pos, int count, const Text& replacement) {
    if (t.isEmpty()) return Text();
    const qint64 p = std::max(pos, 1);
    const QString u = toUnicode(t);
    const qint64 len = script::Length(u);
    if (p > len) return t;
    // In 64 bits: a count near the 32-bit limits must not wrap the right part's length.
    const QStringView left = script::Left(u, p - 1);
    const QStringView right = script::Right(u, len - p - count + 1);
    if (replacement.isEmpty()) {
        QString joined;
        joined.reserve(left.size() + right.size());
        joined.append(left).append(right);
        return fromUnicode(joined);
    }
    return fromUnicode(left) + replacement + fromUnicode(right);
}

}  // namespace kelmora
