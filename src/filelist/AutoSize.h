#pragma once
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Fits a column to its longest text: 6 x its byte length in the program's
// code page + 30 pixels, the text taken as the list shows it (shownName: a
// character shown as a mark counts the mark's bytes). An empty list leaves
// the width as it is.
void AutoSizeColumn(const FileListModel& list, UiPort& ui, int column);

}  // namespace kelmora
