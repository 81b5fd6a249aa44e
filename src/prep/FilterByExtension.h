#pragma once
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

enum class FilterRule {
    None,    // neither radio button selected: nothing happens
    Keep,    // 只保留此扩展名文件
    Remove,  // 清除此扩展名文件
};

// "开始过滤": with the extension typed without its dot, keeps only the rows
// whose extension column is "." + typed, or deletes them. Whole texts are
// compared byte for byte (letter case counts). The rows that stay keep their
// order, cells and check marks; files on disk are not touched. An empty
// extension is answered with a message box. Refused (false) while a load runs.
bool FilterByExtension(FileListModel& list, UiPort& ui, const Text& typed, FilterRule rule);

}  // namespace kelmora
