#include "apply/RestoreLoadedNames.h"

#include "apply/Batch.h"
#include "apply/RenamePlan.h"
#include "filelist/AutoSize.h"
#include "filelist/NameSplit.h"
#include "text/ByteOps.h"
#include "text/ControlPictures.h"

namespace kelmora {

void RestoreLoadedNames(FileListModel& list, UiPort& ui, RenameSystem& sys) {
    if (list.isBusy()) return;
    static const Text kDone = lit("还原成功");
    static const Text kFailed = lit("还原失败");
    static const Text kDoneLine = lit("还原  还原成功 ");
    static const Text kFailedLine = lit("还原  还原成失败 ");
    static const Text kLineEnd = "\r\n";

    const RenamePlan plan = planRestore(list);
    Batch batch(list, ui, qint64(plan.steps.size()));
    batch.carryOut(plan, sys, [&](const PlanStep& step, bool renamed) {
        FileRow& row = list.row(step.row);
        auto& cells = row.cells;
        if (renamed) {
            cells[ColStatus] = kDone;
            // The path the file had before, as the list shows it.
            batch.log({kDoneLine, ShowControlChars(cells[ColFolder]), ShowControlChars(cells[ColCurrentName]),
                       ShowControlChars(cells[ColExtension]), kLineEnd});
            SplitName loaded = splitName(cells[ColLoadedName]);
            cells[ColCurrentName] = std::move(loaded.base);
            cells[ColExtension] = std::move(loaded.extension);
            row.diskName = step.to;
            row.loadedDiskName = step.to;
        } else {
            cells[ColStatus] = kFailed;
            batch.log({kFailedLine, ShowControlChars(cells[ColFolder]), ShowControlChars(cells[ColCurrentName]),
                       ShowControlChars(cells[ColExtension]), kLineEnd});
        }
    });
    const qint64 n = batch.done();
    batch.finish();

    ui.appendLog(lit("还原结束： ") + ToText(n) + lit("已经还原成初载入时状态！ \r\n"));
    AutoSizeColumn(list, ui, ColCurrentName);
}

}  // namespace kelmora
