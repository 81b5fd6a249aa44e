/*
 * Applies the previews through one Batch over the checked rows, using the apply plan. A successful
 * rename makes the row's new name its current one and updates its disk name, while a failure keeps
 * its preview. The log then gets a summary, with separate counts for a stopped run, followed by
 * the failures, and column 0 is refitted.
 */
#include "apply/ApplyNewNames.h"

#include "apply/Batch.h"
#include "apply/RenamePlan.h"
#include "filelist/AutoSize.h"
#include "filelist/Selection.h"
#include "text/ByteOps.h"

namespace kelmora {

void ApplyNewNames(FileListModel& list, UiPort& ui, RenameSystem& sys) {
    if (list.isBusy()) return;
    static const Text kDone = lit("成功");
    static const Text kFailed = lit("失败");

    const BatchCount count = Batch::run(
        list, ui, sys, [&list] { return planApply(list); }, checkedRows(list), kDone, kFailed,
        [](Batch&, FileRow& row, QByteArrayView newDiskName, bool renamed) {
            if (!renamed) return;
            row.setCell(ColCurrentName, row.cell(ColNewName));
            row.setCell(ColNewName, Text());
            row.diskName = FileName(newDiskName);
        },
        JournalCommand::Apply);

    static const Text kAdvice =
        lit("请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，文件名将恢复为初载入是的状态！\r\n");
    if (count.stopped) {
        ui.appendLog(lit("\r\n【最终】执行 中途停止  已执行命令 ") + ToText(count.done) + lit(" 条，未执行 ") +
                     ToText(count.notDone) + lit(" 条\r\n") + kAdvice);
    } else {
        ui.appendLog(lit("\r\n【最终】执行 结束  本次共执行命令 ") + ToText(count.done) + lit(" 条\r\n") + kAdvice);
    }
    Batch::logFailures(ui, count);
    AutoSizeColumn(list, ui, ColCurrentName);
}

}  // namespace kelmora
