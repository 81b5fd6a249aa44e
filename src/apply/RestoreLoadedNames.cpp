#include "apply/RestoreLoadedNames.h"

#include "apply/Batch.h"
#include "apply/RowPath.h"
#include "filelist/AutoSize.h"
#include "filelist/NameSplit.h"
#include "text/ByteOps.h"
#include "text/LogText.h"

namespace kelmora {

void RestoreLoadedNames(FileListModel& list, UiPort& ui, const RenameSystem& sys) {
    if (list.isBusy()) return;
    static const Text kDone = lit("还原成功");
    static const Text kFailed = lit("还原失败");
    static const Text kDoneLine = lit("还原  还原成功 ");
    static const Text kFailedLine = lit("还原  还原成失败 ");
    static const Text kLineEnd = "\r\n";

    Batch batch(list, ui, list.count());
    PathComposer oldPaths, loadedPaths;
    static const Text kNone;
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        auto& cells = row.cells;
        const QByteArray* from = oldPaths.path(cells[ColFolder], cells[ColCurrentName], cells[ColExtension]);
        const QByteArray* to = loadedPaths.path(cells[ColFolder], cells[ColLoadedName], kNone);
        if (from && to && batch.rename(r, *from, *to, sys) == 0) {
            cells[ColStatus] = kDone;
            // The path the file had before, as the list shows it.
            batch.log({kDoneLine, ShowControlChars(cells[ColFolder]), ShowControlChars(cells[ColCurrentName]),
                       ShowControlChars(cells[ColExtension]), kLineEnd});
            SplitName loaded = splitName(cells[ColLoadedName]);
            cells[ColCurrentName] = std::move(loaded.base);
            cells[ColExtension] = std::move(loaded.extension);
        } else {
            cells[ColStatus] = kFailed;
            batch.log({kFailedLine, ShowControlChars(cells[ColFolder]), ShowControlChars(cells[ColCurrentName]),
                       ShowControlChars(cells[ColExtension]), kLineEnd});
        }
        if (!batch.rowDone()) break;
    }
    const qint64 n = batch.done();
    batch.finish();

    ui.appendLog(lit("还原结束： ") + ToText(n) + lit("已经还原成初载入时状态！ \r\n"));
    AutoSizeColumn(list, ui, ColCurrentName);
}

}  // namespace kelmora
