#include "rules/ReplacePreview.h"

#include "filelist/AutoSize.h"
#include "rules/NewNames.h"
#include "text/ByteOps.h"

namespace kelmora {

void ReplacePreview(FileListModel& list, UiPort& ui, const ReplacePage& page) {
    if (list.isBusy()) return;  // a batch is reading the new names
    // A name in which the text's bytes occur nowhere needs no replacing.
    const bool replace = page.replaceInName && !page.find.isEmpty();
    const qint64 count = writeNewNames<UncheckedRows::Clear>(list, ui, [&](const Text& name) {
        if (replace && name.contains(page.find))
            return KeepFilter(ReplaceText(name, page.find, page.replaceWith), page.keep);
        return KeepFilter(name, page.keep);
    });
    list.cellsChanged(ColNewName, ColNewName);
    ui.appendLog(lit("预浏览文件：本次共处理文件 ") + ToText(count) +
                 lit(" 条！\r\n提示： 生成浏览文件结束！请检查文件名是否符合要求，"
                     "如符合请点击【开始】按钮 ，执行修改工作 。\r\n"));
    AutoSizeColumn(list, ui, ColNewName);
}

}  // namespace kelmora
