/*
 * Sorts rows by an integer read from one column: ages go into (age, row) pairs, which are
 * stable-sorted, and the row numbers in their new order are handed to the list.
 */
#include "prep/SortByAge.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "text/ByteOps.h"

namespace kelmora {

bool SortByAge(FileListModel& list, int column, AgeOrder order) {
    if (list.isBusy()) return false;
    // An out-of-range column is no refusal: nothing changes and true is returned.
    if (column < 0 || column >= ColumnCount) return true;
    // Each age is read once, where the row keeps it, beside its row number;
    // the sort then compares numbers only.
    using Aged = std::pair<qint64, int>;
    std::vector<Aged> aged(static_cast<size_t>(list.count()));
    for (int r = 0; r < list.count(); ++r) {
        const QByteArrayView age = list.row(r).cell(column);
        aged[size_t(r)] = {ToInteger64(Text::fromRawData(age.data(), age.size())), r};
    }
    const auto newestFirst = [](const Aged& a, const Aged& b) { return a.first < b.first; };
    const auto oldestFirst = [](const Aged& a, const Aged& b) { return a.first > b.first; };
    if (order == AgeOrder::Ascending) {
        // Ties keep row order: ages 5, 3, 5 in rows 0, 1, 2 give rows 1, 0, 2.
        std::stable_sort(aged.begin(), aged.end(), newestFirst);
    } else {
        std::stable_sort(aged.begin(), aged.end(), oldestFirst);
    }
    std::vector<int> rows(aged.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = aged[i].second;
    list.reorder(rows);
    return true;
}

}  // namespace kelmora
