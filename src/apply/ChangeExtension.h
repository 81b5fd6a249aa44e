#pragma once
#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Gives every checked row's file the extension `extension`, exactly as typed
// (it replaces the old extension dot included). Refuses an empty extension
// with a message box, asks for confirmation first, and stops with nothing
// changed and nothing logged on No. A success sets column 2 and "成功", a
// failure "失败". Logs the count of rows processed. Does nothing while the
// list is busy with another command.
void ChangeExtension(FileListModel& list, UiPort& ui, const Text& extension, RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
