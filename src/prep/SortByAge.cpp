#include "prep/SortByAge.h"

#include "text/ByteOps.h"

namespace kelmora {

bool SortByAge(FileListModel& list, int column, AgeOrder order) {
    if (list.isBusy()) return false;
    if (column < 0 || column >= ColumnCount) return true;
    const auto age = [column](const FileRow& r) { return ToInteger64(r.cells[size_t(column)]); };
    if (order == AgeOrder::Ascending) {
        list.stableSort([&](const FileRow& a, const FileRow& b) { return age(a) < age(b); });
    } else {
        list.stableSort([&](const FileRow& a, const FileRow& b) { return age(a) > age(b); });
    }
    return true;
}

}  // namespace kelmora
