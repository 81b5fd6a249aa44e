#pragma once
#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Gives every row's file, checked or not, back the name it had when it was
// loaded (column 4): "还原成功" with column 0 and column 2 set from that name,
// or "还原失败". Logs a line per row with the path the file had before, then
// the count of rows processed, and fits column 0. A file that still has its
// loaded name succeeds without being touched. Does nothing while the list is
// busy with another command.
void RestoreLoadedNames(FileListModel& list, UiPort& ui, RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
