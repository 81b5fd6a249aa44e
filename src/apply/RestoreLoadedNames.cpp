/*
 * Restores every row's file to its loaded name through one Batch run over the plan planRestore
 * makes from the list. The callback logs each row's old path and, when the rename succeeded, sets
 * the row's base name, extension and disk name from its loaded name. After the batch, a summary
 * line and the failures are logged and column 0 is fitted.
 */
#include "apply/RestoreLoadedNames.h"

#include "apply/Batch.h"
#include "apply/RenamePlan.h"
#include "filelist/AutoSize.h"
#include "filelist/NameSplit.h"
#include "text/ByteOps.h"

namespace kelmora {

void RestoreLoadedNames(FileListModel& list, UiPort& ui, RenameSystem& sys) {
    if (list.isBusy()) return;
    static const Text kDone = lit("还原成功");
    static const Text kFailed = lit("还原失败");
    static const Text kDoneLine = lit("还原  还原成功 ");
    static const Text kFailedLine = lit("还原  还原成失败 ");
    static const Text kLineEnd = "\r\n";

    RecentTexts extensions;
    const BatchCount count = Batch::run(
        list, ui, sys, [&list] { return planRestore(list); }, list.count(), kDone, kFailed,
        [&extensions](Batch& batch, FileRow& row, QByteArrayView newDiskName, bool renamed) {
            // The path the file had before, as the list shows it.
            batch.log({renamed ? kDoneLine : kFailedLine});
            for (int c : {ColFolder, ColCurrentName, ColExtension}) batch.logShown(row.cell(c));
            batch.log({kLineEnd});
            // The line is logged before any cell changes, so it still shows the old path; a failed
            // row keeps all its cells.
            if (!renamed) return;
            const SplitName loaded = splitName(row.cell(ColLoadedName));
            row.setCell(ColCurrentName, loaded.base);
            // Only a differing extension is replaced, so rows that already match keep their
            // present text.
            if (row.cell(ColExtension) != loaded.extension)
                row.setCell(ColExtension, extensions.shared(loaded.extension));
            // Plans take a step's present name from diskName, so a later command finds the file
            // under the name it now has.
            row.diskName = FileName(newDiskName);
        },
        JournalCommand::Restore);

    // When stopped, both the processed and the unprocessed counts are reported, since unprocessed
    // files keep their present names.
    if (count.stopped) {
        ui.appendLog(lit("还原中途停止： 已处理 ") + ToText(count.done) + lit(" 条，未处理 ") + ToText(count.notDone) +
                     lit(" 条，未处理的文件仍是现在的名字！ \r\n"));
    } else {
        ui.appendLog(lit("还原结束： ") + ToText(count.done) + lit("已经还原成初载入时状态！ \r\n"));
    }
    Batch::logFailures(ui, count);
    AutoSizeColumn(list, ui, ColCurrentName);
}

}  // namespace kelmora
