// PinyinReading and PinyinCapitalize: lookups in the generated table.
#include <cstring>

#include "text/CharClass.h"
#include "text/PinyinTable.h"

namespace kelmora {

Text PinyinReading(const Text& t, int n) {
    if (t.size() < 2) return Text();
    const int cell = pinyin::cellIndex(uchar(t[0]), uchar(t[1]));
    if (cell < 0) return Text();
    return Text(pinyin::reading(cell, n < 1 ? 0 : n - 1));
}

Text PinyinCapitalize(const Text& t) {
    Text out;
    // Byte pairs regardless of character boundaries; an odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < t.size(); i += 2) {
        const int cell = pinyin::cellIndex(uchar(t[i]), uchar(t[i + 1]));
        if (cell < 0) continue;
        const char* r = pinyin::reading(cell, 0);
        if (!*r) continue;
        out.append(char(r[0] - 'a' + 'A'));
        out.append(r + 1, qsizetype(std::strlen(r + 1)));
    }
    return out;
}

}  // namespace kelmora
