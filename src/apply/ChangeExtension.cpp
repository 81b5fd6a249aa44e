#include "apply/ChangeExtension.h"

#include "apply/Batch.h"
#include "apply/RowPath.h"
#include "text/ByteOps.h"

namespace kelmora {

void ChangeExtension(FileListModel& list, UiPort& ui, const Text& extension,
                     const RenameSystem& sys) {
    if (list.isBusy()) return;
    if (extension.isEmpty()) {
        ui.inform(lit("扩展名信息配置错误！"), lit("信息："));
        return;
    }
    if (!ui.askYesNo(lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！"), lit("提示：")))
        return;
    static const Text kDone = lit("成功");
    static const Text kFailed = lit("失败");

    qint64 total = 0;
    for (int r = 0; r < list.count(); ++r) total += list.isChecked(r) ? 1 : 0;

    Batch batch(list, ui, total);
    PathComposer oldPaths, newPaths;
    for (int r = 0; r < list.count() && batch.done() < total; ++r) {
        FileRow& row = list.row(r);
        if (!row.checked) continue;
        auto& cells = row.cells;
        const QByteArray* from = oldPaths.path(cells[ColFolder], cells[ColCurrentName], cells[ColExtension]);
        const QByteArray* to = newPaths.path(cells[ColFolder], cells[ColCurrentName], extension);
        if (from && to && batch.rename(r, *from, *to, sys) == 0) {
            cells[ColExtension] = extension;
            cells[ColStatus] = kDone;
        } else {
            cells[ColStatus] = kFailed;
        }
        if (!batch.rowDone()) break;
    }
    const qint64 n = batch.done();
    batch.finish();

    ui.appendLog(lit("【浏览】 更改文件名操作结束，本次共执行操作 ") + ToText(n) + lit(" 条\r\n"));
}

}  // namespace kelmora
