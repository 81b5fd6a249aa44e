#pragma once
#include "filelist/FileListModel.h"

namespace kelmora {

// "全 选": checks every unchecked row.
void SelectAll(FileListModel& list);
// "反 选": flips every row's check mark.
void InvertChecks(FileListModel& list);
// "清空列表": deletes every row. Refused (false) while a load runs.
bool ClearList(FileListModel& list);
// How many rows are checked.
qint64 checkedRows(const FileListModel& list);

}  // namespace kelmora
