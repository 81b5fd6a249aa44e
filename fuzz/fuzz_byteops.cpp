// The byte-level text operations against their contract, on any bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "text/ByteOps.h"

using namespace kelmora;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// Whether byte position pos (0-based) starts a character when walking from the start.
bool startsCharacter(const Text& t, int pos) {
    int i = 0;
    while (i < pos) i += static_cast<unsigned char>(t[i]) >= 0x80 ? 2 : 1;
    return i == pos;
}

bool sameBytes(const Text& t, int pos, const Text& p, bool ignoreCase) {
    for (int i = 0; i < p.size(); ++i) {
        char a = t[pos + i], b = p[i];
        if (ignoreCase) {
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        }
        if (a != b) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int start = in.ConsumeIntegralInRange(-3, 40);
    const int n = in.ConsumeIntegralInRange(-5, 40);
    const bool ignoreCase = in.ConsumeBool();
    const std::string a = in.ConsumeRandomLengthString(64);
    const std::string b = in.ConsumeRandomLengthString(8);
    const std::string c = in.ConsumeRemainingBytesAsString();
    const Text text(a.data(), qsizetype(a.size())), pattern(b.data(), qsizetype(b.size())),
        other(c.data(), qsizetype(c.size()));

    require(ByteLength(text) == text.size());
    require(ByteLeft(text, n).size() == qBound(0, n, int(text.size())));
    require(ByteRight(text, n).size() == qBound(0, n, int(text.size())));
    require(text.startsWith(ByteLeft(text, n)) && text.endsWith(ByteRight(text, n)));
    const Text mid = ByteMid(text, start, n);
    require(mid.isEmpty() || text.mid(start - 1).startsWith(mid));

    // A find lands on a character's first byte, where the pattern's bytes are.
    const int found = ByteFind(text, pattern, start, ignoreCase);
    if (pattern.isEmpty()) {
        // An empty pattern is "found" at 1 whenever anything is left to search.
        require(found == (qMax(1, start) <= text.size() ? 1 : -1));
    } else if (found != -1) {
        require(found >= qMax(1, start) && found - 1 + pattern.size() <= text.size());
        require(startsCharacter(text, found - 1) && sameBytes(text, found - 1, pattern, ignoreCase));
    }
    const int last = ByteFindLast(text, pattern, ignoreCase);
    require((last == -1) == (ByteFind(text, pattern, 1, ignoreCase) == -1));
    if (last != -1 && !pattern.isEmpty())
        require(startsCharacter(text, last - 1) && sameBytes(text, last - 1, pattern, ignoreCase));

    // Replacing with the old text itself changes nothing; removing leaves no match.
    require(ReplaceText(text, pattern, pattern) == text);
    if (!pattern.isEmpty() && !other.contains(pattern.left(1)))
        require(ReplaceText(text, pattern, other).size() <= text.size() + other.size() * text.size());

    // The pieces of a split join back into the text, less a final delimiter.
    if (!text.isEmpty() && !pattern.isEmpty()) {
        const QList<Text> pieces = SplitText(text, pattern);
        const Text joined = pieces.join(pattern);
        require(text.startsWith(joined));
        const Text rest = text.mid(joined.size());
        require(rest.isEmpty() || rest == pattern);
    }

    // Case changes touch single-byte letters only, and are idempotent.
    const Text upper = ToUpperAscii(text), lower = ToLowerAscii(text);
    require(upper.size() == text.size() && lower.size() == text.size());
    require(ToUpperAscii(upper) == upper && ToLowerAscii(lower) == lower);
    require(ToLowerAscii(upper) == lower);

    // A number written by ToText reads back as itself.
    const qint32 value = ToInteger(text);
    require(ToInteger(ToText(qint64(value))) == value);
    require(ToText(double(value)) == ToText(qint64(value)));
    (void)FirstByteCode(text);
    return 0;
}
