/*
 * Gives each checked row's file a new extension through one Batch::run, which plans, journals and
 * renames, then logs whether the batch ended or stopped and how many rows failed.
 */
#include "apply/ChangeExtension.h"

#include "apply/Batch.h"
#include "apply/RenamePlan.h"
#include "filelist/Selection.h"
#include "text/ByteOps.h"

namespace kelmora {

void ChangeExtension(FileListModel& list, UiPort& ui, const Text& extension, RenameSystem& sys) {
    if (list.isBusy()) return;
    if (extension.isEmpty()) {
        ui.inform(lit("扩展名信息配置错误！"), lit("信息："));
        return;
    }
    if (!ui.askYesNo(lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！"), lit("提示："))) return;
    static const Text kDone = lit("成功");
    static const Text kFailed = lit("失败");

    // One shared copy of the extension, set in the extension cell of each row renamed.
    const SharedText newExtension(extension);
    const BatchCount count = Batch::run(
        list, ui, sys, [&] { return planExtension(list, extension); }, checkedRows(list), kDone, kFailed,
        [&newExtension](Batch&, FileRow& row, QByteArrayView newDiskName, bool renamed) {
            if (!renamed) return;
            row.setCell(ColExtension, newExtension);
            // The name passed in lasts only for this call, so the row keeps its own copy.
            row.diskName = FileName(newDiskName);
        },
        JournalCommand::Extension);

    // A cancel before the plan is made counts every checked row as not done.
    if (count.stopped) {
        ui.appendLog(lit("【浏览】 更改文件名操作中途停止，已执行操作 ") + ToText(count.done) + lit(" 条，未执行 ") +
                     ToText(count.notDone) + lit(" 条\r\n"));
    } else {
        ui.appendLog(lit("【浏览】 更改文件名操作结束，本次共执行操作 ") + ToText(count.done) + lit(" 条\r\n"));
    }
    Batch::logFailures(ui, count);
}

}  // namespace kelmora
