#pragma once
#include "filelist/FileListModel.h"

namespace kelmora {

enum class AgeOrder {
    Ascending = 1,   // 由远到进排序: smallest age, the newest file, first
    Descending = 2,  // 由近到远排序: largest age, the oldest file, first
};

// "开始排序": reorders the rows by the ages written in `column` (decimal
// text, read as 64-bit integers). Stable: rows of equal age keep their order.
// Each row keeps its cells and check mark. Refused (false) while a load runs.
bool SortByAge(FileListModel& list, int column, AgeOrder order);

}  // namespace kelmora
