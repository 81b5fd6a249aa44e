#include "apply/ApplyNewNames.h"

#include "apply/Batch.h"
#include "apply/RowPath.h"
#include "filelist/AutoSize.h"
#include "text/ByteOps.h"

namespace kelmora {
namespace {

bool toApply(const FileRow& row) { return row.checked && !row.cells[ColNewName].isEmpty(); }

}  // namespace

void ApplyNewNames(FileListModel& list, UiPort& ui, const RenameSystem& sys) {
    if (list.isBusy()) return;
    static const Text kDone = lit("成功");
    static const Text kFailed = lit("失败");

    qint64 total = 0;
    for (int r = 0; r < list.count(); ++r) total += toApply(list.row(r)) ? 1 : 0;

    Batch batch(list, ui, total);
    PathComposer oldPaths, newPaths;
    for (int r = 0; r < list.count() && batch.done() < total; ++r) {
        FileRow& row = list.row(r);
        if (!toApply(row)) continue;
        auto& cells = row.cells;
        const QByteArray* from = oldPaths.path(cells[ColFolder], cells[ColCurrentName], cells[ColExtension]);
        const QByteArray* to = newPaths.path(cells[ColFolder], cells[ColNewName], cells[ColExtension]);
        if (from && to && batch.rename(r, *from, *to, sys) == 0) {
            cells[ColStatus] = kDone;
            cells[ColCurrentName] = std::move(cells[ColNewName]);
            cells[ColNewName] = Text();
        } else {
            cells[ColStatus] = kFailed;
        }
        if (!batch.rowDone()) break;
    }
    const qint64 n = batch.done();
    batch.finish();

    ui.appendLog(lit("\r\n【最终】执行 结束  本次共执行命令 ") + ToText(n) +
                 lit(" 条\r\n请检查文件名是否正确！如错误，可随时点击上方【一键还原】按钮，文件名将恢复为初载入是的状态！\r\n"));
    AutoSizeColumn(list, ui, ColCurrentName);
}

}  // namespace kelmora
