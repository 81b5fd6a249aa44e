#include "rules/NumberingPreview.h"

#include "filelist/AutoSize.h"
#include "rules/NewNames.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

namespace kelmora {

void NumberingPreview(FileListModel& list, UiPort& ui, const NumberingPage& page) {
    clearNewNames(list);
    // Numbers are worked out in 64 bits, so a start near the top of the 32-bit
    // range runs on past it instead of wrapping round.
    const qint64 start = ToInteger(page.start);
    // Padding fills up to the width of the row count, checked rows or not.
    const int width = CharLength(ToText(qint64(list.count())));
    const Text separator = page.separator ? Text("-") : Text();
    qint64 n = 0;
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (!row.checked) continue;
        ++n;
        Text number = ToText(start + n - 1);
        // A number is ASCII, so its length in characters is its length in
        // bytes; without the text host the width is 0 and nothing is padded.
        if (page.pad && width > number.size()) number.prepend(Text(width - number.size(), '0'));
        const Text& name = row.cells[ColCurrentName];
        if (page.front) {
            row.cells[ColNewName] = number + separator + name;
        } else if (page.back) {
            row.cells[ColNewName] = name + separator + number;
        }
    }
    list.cellsChanged(ColNewName, ColNewName);
    AutoSizeColumn(list, ui, ColNewName);
    ui.appendLog(lit("排序文件名结束： 本次共执行操作 ") + ToText(n) +
                 lit(" 条，请检测新文件名是否正确，如正确请点击【开始】按钮，执行修改操作！\r\n"));
}

}  // namespace kelmora
