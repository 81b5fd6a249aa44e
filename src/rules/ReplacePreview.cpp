#include "rules/ReplacePreview.h"

#include "filelist/AutoSize.h"
#include "rules/NewNames.h"
#include "text/ByteOps.h"

namespace kelmora {

void ReplacePreview(FileListModel& list, UiPort& ui, const ReplacePage& page) {
    clearNewNames(list);
    qint64 count = 0;
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (!row.checked) continue;
        const Text& name = row.cells[ColCurrentName];
        Text result = page.replaceInName
                          ? KeepFilter(ReplaceText(name, page.find, page.replaceWith), page.keep)
                          : KeepFilter(name, page.keep);
        row.cells[ColNewName] = std::move(result);
        ++count;
    }
    list.cellsChanged(ColNewName, ColNewName);
    ui.appendLog(lit("预浏览文件：本次共处理文件 ") + ToText(count) +
                 lit(" 条！\r\n提示： 生成浏览文件结束！请检查文件名是否符合要求，"
                     "如符合请点击【开始】按钮 ，执行修改工作 。\r\n"));
    AutoSizeColumn(list, ui, ColNewName);
}

}  // namespace kelmora
