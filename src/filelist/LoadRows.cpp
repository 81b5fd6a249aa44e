#include "filelist/LoadRows.h"

#include <algorithm>

#include "filelist/NameSplit.h"
#include "text/ByteOps.h"

namespace kelmora::load {

std::optional<Text> nameText(const char* bytes, qsizetype size) {
    // ASCII bytes are the same in UTF-8 and GB18030.
    if (std::all_of(bytes, bytes + size, [](char c) { return uchar(c) < 0x80; })) {
        return Text(bytes, size);
    }
    return fromFileName(bytes, size);
}

FileRow makeRow(const Text& folder, const Text& name, qint64 age) {
    FileRow row;
    SplitName split = splitName(name);
    row.cells[ColCurrentName] = std::move(split.base);
    row.cells[ColExtension] = std::move(split.extension);
    row.cells[ColLoadedName] = name;
    row.cells[ColFolder] = folder;
    row.cells[ColAge] = ToText(age);
    return row;
}

void RowBlocks::add(FileRow&& row) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(std::move(row));
    ++count_;
}

std::vector<FileRow> RowBlocks::take() {
    std::vector<FileRow> all;
    if (blocks_.size() == 1) {
        all = std::move(blocks_.front());
    } else {
        all.reserve(count_);
        for (std::vector<FileRow>& b : blocks_) {
            all.insert(all.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
            b = {};
        }
    }
    blocks_.clear();
    count_ = 0;
    return all;
}

void logLoad(const FileListModel& list, UiPort& ui, const LoadOutcome& outcome) {
    ui.appendLog(lit("载入文件  ") + ToText(list.count()) + lit("条\r\n"));
    if (outcome.leftOut > 0) {
        ui.appendLog(lit("未载入 ") + ToText(outcome.leftOut) +
                     lit(" 个文件：文件名不是有效的 UTF-8 编码\r\n"));
    }
    if (outcome.cancelled) ui.appendLog(lit("载入已取消：列表中是取消前载入的文件\r\n"));
}

}  // namespace kelmora::load
