/*
 * Fills the cells of loaded rows and frames each load: run refuses while the list is busy,
 * otherwise empties it, lets `fill` build rows in a local store, appends them at once and ends the
 * progress display; finish then fits the name column, selects every row and logs the counts.
 */
#include "filelist/LoadRows.h"

#include <algorithm>
#include <utility>

#include "filelist/AutoSize.h"
#include "filelist/NameSplit.h"
#include "filelist/Selection.h"
#include "text/ByteOps.h"

namespace kelmora::load {

void RowMaker::fill(FileRow& row, const Text& folder, const Text& name, FileName diskName, qint64 age) {
    // Split as splitName splits, with the extension taken from the ones met
    // last before it is copied.
    const qsizetype dot = extensionStart(name);
    if (dot == name.size()) {
        row.setCell(ColCurrentName, name);
        row.setCell(ColExtension, SharedText());
    } else {
        row.setCell(ColCurrentName, name.left(dot));
        // Rows with the same extension share one text from extensions_; "a.txt" gives "a" and
        // ".txt".
        row.setCell(ColExtension, extensions_.shared(QByteArrayView(name).sliced(dot)));
    }
    row.setCell(ColLoadedName, name);
    row.diskName = std::move(diskName);
    // A new shared folder text is made only when the folder changes; the pointer test skips the
    // byte comparison when the same text is passed again.
    if (folder_.text().isNull() || (folder.constData() != folder_.text().constData() && folder != folder_.text()))
        folder_ = SharedText(folder);
    row.setCell(ColFolder, folder_);
    // Consecutive rows with the same age reuse one text; the empty test builds it on the first
    // call even when the age is 0.
    if (lastAgeText_.text().isEmpty() || age != lastAge_) {
        lastAge_ = age;
        lastAgeText_ = SharedText(ToText(age));
    }
    row.setCell(ColAge, lastAgeText_);
}

LoadOutcome run(FileListModel& list, UiPort& ui,
                const std::function<void(RowStore& rows, LoadOutcome& outcome)>& fill) {
    LoadOutcome outcome;
    if (list.isBusy()) {
        outcome.refused = true;
        return outcome;
    }
    list.setBusy(true);
    list.deleteAllRows();
    RowStore rows;
    fill(rows, outcome);
    list.appendRows(std::move(rows));
    ui.endLongCommand();
    list.setBusy(false);
    return outcome;
}

void finish(FileListModel& list, UiPort& ui, const LoadOutcome& outcome) {
    if (outcome.refused) return;
    AutoSizeColumn(list, ui, ColCurrentName);
    SelectAll(list);
    logLoad(list, ui, outcome);
}

void logLoad(const FileListModel& list, UiPort& ui, const LoadOutcome& outcome) {
    ui.appendLog(lit("载入文件  ") + ToText(list.count()) + lit("条\r\n"));
    // Each reason on a line of its own: a name that is not valid UTF-8, or a
    // folder path that is not (the name itself may then be fine).
    const int byName = outcome.leftOut - outcome.leftOutByFolder;
    if (byName > 0) {
        ui.appendLog(lit("未载入 ") + ToText(byName) + lit(" 个文件：文件名不是有效的 UTF-8 编码\r\n"));
    }
    if (outcome.leftOutByFolder > 0) {
        ui.appendLog(lit("未载入 ") + ToText(outcome.leftOutByFolder) +
                     lit(" 个文件：所在文件夹的路径不是有效的 UTF-8 编码\r\n"));
    }
    if (outcome.cancelled) {
        ui.appendLog(lit("载入中途停止：列表中是停止前载入的 ") + ToText(list.count()) + lit(" 个文件，未载入 ") +
                     ToText(outcome.notLoaded) + lit(" 个\r\n"));
    }
}

}  // namespace kelmora::load
