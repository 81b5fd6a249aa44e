#include "rules/NumberingPreview.h"

#include <charconv>
#include <cstring>

#include "filelist/AutoSize.h"
#include "rules/NewNames.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {

void NumberingPreview(FileListModel& list, UiPort& ui, const NumberingPage& page) {
    if (list.isBusy()) return;  // a batch is reading the new names
    // Numbers are worked out in 64 bits, so a start near the top of the 32-bit
    // range runs on past it instead of wrapping round.
    const qint64 start = ToInteger(page.start);
    // Padding fills up to the width of the row count, checked rows or not.
    const int width = page.pad ? CharLength(ToText(qint64(list.count()))) : 0;
    const bool separator = page.separator;
    const NumberPlace place = page.place;
    const bool front = place == NumberPlace::Front;
    qint64 k = start;
    const qint64 n = writeNewNames<UncheckedRows::Clear>(list, ui, [&](const Text& name) {
        if (place == NumberPlace::None) {  // neither place chosen: the row only uses up its number
            ++k;
            return Text();
        }
        // The number in decimal as ToText writes it (sign, no leading zeros);
        // being ASCII, its length in characters is its length in bytes.
        // Without the text host the width is 0 and nothing is padded.
        char digits[24];
        const qsizetype len = std::to_chars(digits, digits + sizeof digits, k++).ptr - digits;
        const qsizetype zeros = width > len ? width - len : 0;
        // Written in place into one allocation of the final size.
        Text out(name.size() + (separator ? 1 : 0) + zeros + len, Qt::Uninitialized);
        char* w = out.data();
        auto put = [&w](const char* from, qsizetype size) {
            std::memcpy(w, from, size_t(size));
            w += size;
        };
        if (!front) put(name.constData(), name.size());
        if (!front && separator) *w++ = '-';
        std::memset(w, '0', size_t(zeros));
        w += zeros;
        put(digits, len);
        if (front && separator) *w++ = '-';
        if (front) put(name.constData(), name.size());
        return out;
    });
    list.cellsChanged(ColNewName, ColNewName);
    AutoSizeColumn(list, ui, ColNewName);
    ui.appendLog(lit("排序文件名结束： 本次共执行操作 ") + ToText(n) +
                 lit(" 条，请检测新文件名是否正确，如正确请点击【开始】按钮，执行修改操作！\r\n"));
}

}  // namespace kelmora
