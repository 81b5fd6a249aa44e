#include "text/TextScript.h"

#include <QString>
#include <algorithm>
#include <limits>

#include "text/ByteOps.h"
#include "text/ScriptLibrary.h"

namespace kelmora {

// The host of the character routines. It runs the script library natively:
// texts go in decoded from the code page to UTF-16 and results come back
// encoded, which drops any half of a surrogate pair a count has cut and left
// unpaired.
class TextScript {
public:
    qint64 length(const Text& t) const { return script::Length(toUnicode(t)); }

    qint64 find(const Text& t, const Text& r, qint64 i) const { return script::Find(toUnicode(t), toUnicode(r), i); }

    Text left(const Text& t, qint64 s) const {
        const QString u = toUnicode(t);
        return fromUnicode(script::Left(u, s));
    }

    Text right(const Text& t, qint64 s) const {
        const QString u = toUnicode(t);
        return fromUnicode(script::Right(u, s));
    }

    // CharLeft(t, pos - 1) + replacement + CharRight(t, L - pos - count + 1)
    // for 1 <= pos <= L, with the text decoded once, joined in UTF-16 as the
    // library joins them; only the halves still unpaired in the joined text
    // are dropped. A replacement decodes to whole characters, so the two
    // halves of a pair cut by pos and count meet again only across an empty
    // one (an insertion of nothing leaves the text as it was); otherwise the
    // parts are encoded apart and the replacement keeps its own bytes.
    Text replace(const QString& u, qint64 pos, qint64 count, const Text& replacement) const {
        const qint64 len = script::Length(u);
        const QStringView left = script::Left(u, pos - 1);
        const QStringView right = script::Right(u, len - pos - count + 1);
        if (replacement.isEmpty()) {
            QString joined;
            joined.reserve(left.size() + right.size());
            joined.append(left).append(right);
            return fromUnicode(joined);
        }
        return fromUnicode(left) + replacement + fromUnicode(right);
    }
};

namespace {

// The program-wide slot; only the GUI thread touches it.
std::unique_ptr<TextScript>& slot() {
    static std::unique_ptr<TextScript> s;
    return s;
}

// A numeric result of the host is read as a 32-bit integer.
int toInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void CreateTextScript() {
    if (!slot()) slot() = std::make_unique<TextScript>();
}

void ReleaseTextScript() { slot().reset(); }

bool HasTextScript() { return bool(slot()); }

int CharLength(const Text& t) {
    const TextScript* host = slot().get();
    return host ? toInt(host->length(t)) : 0;
}

int CharFind(const Text& t, const Text& pattern, int start, bool lowerCase) {
    const TextScript* host = slot().get();
    if (!host) return -1;
    const qint64 found =
        lowerCase ? host->find(ToLowerAscii(t), ToLowerAscii(pattern), start) : host->find(t, pattern, start);
    return found != 0 ? toInt(found) : -1;
}

Text CharLeft(const Text& t, int n) {
    const TextScript* host = slot().get();
    return host ? host->left(t, n) : Text();
}

Text CharRight(const Text& t, int n) {
    const TextScript* host = slot().get();
    return host ? host->right(t, n) : Text();
}

Text ReplaceChars(const Text& t, int pos, int count, const Text& replacement) {
    if (t.isEmpty()) return Text();
    const TextScript* host = slot().get();
    if (!host) return t;  // the length would be 0, below every position
    const qint64 p = std::max(pos, 1);
    const QString u = toUnicode(t);
    if (p > script::Length(u)) return t;
    // In 64 bits: a count near the 32-bit limits must not wrap the right part's length.
    return host->replace(u, p, count, replacement);
}

}  // namespace kelmora
