// The character routines against their contract: counts in UTF-16 code units
// of the decoded text, slices as the script library takes them, and never a
// malformed result.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "text/ByteOps.h"
#include "text/TextScript.h"

using namespace kelmora;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool hasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (s[i].isSurrogate()) return true;
    }
    return false;
}

// A text the program can hold: what decoding and encoding again gives.
bool wellFormed(const Text& t) {
    const QString s = toUnicode(t);
    return !hasLoneSurrogate(s) && fromUnicode(s) == t;
}

// The script library's slice(0, n) and slice(L - n), on code units.
QString jsLeft(const QString& s, int n) {
    const int L = int(s.size());
    int end = n < 0 ? qMax(0, L + n) : qMin(n, L);
    return s.left(end);
}
QString jsRight(const QString& s, int n) {
    const int L = int(s.size());
    int from = L - n;
    if (from < 0) from = qMax(0, L + from);
    return s.mid(qMin(from, L));
}

QString dropLoneSurrogates(const QString& s) { return toUnicode(fromUnicode(s)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = in.ConsumeIntegralInRange(-40, 40);
    const int count = in.ConsumeIntegralInRange(-5, 40);
    const bool lowerCase = in.ConsumeBool();
    // Texts as the program holds them: encoded from Unicode (names, typed text).
    auto next = [&in] {
        const std::u16string units = [&] {
            std::u16string u;
            const size_t len = in.ConsumeIntegralInRange<size_t>(0, 24);
            for (size_t i = 0; i < len && in.remaining_bytes() > 0; ++i) u += in.ConsumeIntegral<char16_t>();
            return u;
        }();
        return fromUnicode(QStringView(units.data(), qsizetype(units.size())));
    };
    const Text text = next(), pattern = next(), replacement = next();
    const QString u = toUnicode(text);

    require(wellFormed(text));
    require(CharLength(text) == u.size());

    const Text left = CharLeft(text, n), right = CharRight(text, n);
    require(wellFormed(left) && wellFormed(right));
    require(toUnicode(left) == dropLoneSurrogates(jsLeft(u, n)));
    require(toUnicode(right) == dropLoneSurrogates(jsRight(u, n)));

    const int found = CharFind(text, pattern, 0, lowerCase);
    const QString hay = toUnicode(lowerCase ? ToLowerAscii(text) : text);
    const QString needle = toUnicode(lowerCase ? ToLowerAscii(pattern) : pattern);
    const qsizetype expected = hay.indexOf(needle);
    require(found == (expected < 0 ? -1 : int(expected) + 1));

    const Text replaced = ReplaceChars(text, n, count, replacement);
    require(wellFormed(replaced));
    if (text.isEmpty()) require(replaced.isEmpty());
    return 0;
}
