#pragma once
#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Renames each checked row's file from its current base name (column 0) to
// the previewed one (column 1), keeping the extension. A success shows
// "成功", moves column 1 into column 0 and empties column 1; a failure shows
// "失败" and keeps the preview for another try. A checked row without a
// preview is not renamed and shows "失败". Rows of a folder that is no
// longer the one loaded fail. Logs the count of checked rows and fits
// column 0.
// Does nothing while the list is busy with another command.
void ApplyNewNames(FileListModel& list, UiPort& ui, RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
