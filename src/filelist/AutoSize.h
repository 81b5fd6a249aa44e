#pragma once
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Fits a column to its longest text: 6 x its byte length in the program's
// code page + 30 pixels. An empty list leaves the width as it is.
void AutoSizeColumn(const FileListModel& list, UiPort& ui, int column);

}  // namespace kelmora
