#include "text/ControlPictures.h"

#include <algorithm>
#include <array>

namespace kelmora {
namespace {

bool isControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// The symbol of each control byte, in the program's code page.
const std::array<Text, 0x21>& symbols() {
    static const std::array<Text, 0x21> table = [] {
        std::array<Text, 0x21> t;
        for (int b = 0; b < 0x20; ++b) t[b] = fromUnicode(QString(QChar(char16_t(0x2400 + b))));
        t[0x20] = fromUnicode(QString(QChar(char16_t(0x2421))));
        return t;
    }();
    return table;
}

}  // namespace

void AppendShown(Text& out, QByteArrayView text) {
    const auto first = std::find_if(text.cbegin(), text.cend(), isControl);
    out.append(text.first(first - text.cbegin()));
    if (first == text.cend()) return;
    const auto& symbol = symbols();
    for (auto it = first; it != text.cend(); ++it) {
        const auto b = static_cast<unsigned char>(*it);
        if (b < 0x20)
            out.append(symbol[b]);
        else if (b == 0x7F)
            out.append(symbol[0x20]);
        else
            out.append(*it);
    }
}

}  // namespace kelmora
