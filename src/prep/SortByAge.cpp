#include "prep/SortByAge.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "text/ByteOps.h"

namespace kelmora {
namespace {

// The age written in a cell, read as ToInteger64 reads it. The plain decimal
// numbers loads write are read in place; anything else (blanks, a sign,
// full-width digits, a number out of range, no number) goes through
// ToInteger64.
qint64 readAge(const Text& cell) {
    const char* const end = cell.constData() + cell.size();
    qint64 age = 0;
    const std::from_chars_result plain = std::from_chars(cell.constData(), end, age);
    if (plain.ec == std::errc() && plain.ptr == end) return age;
    return ToInteger64(cell);
}

}  // namespace

bool SortByAge(FileListModel& list, int column, AgeOrder order) {
    if (list.isBusy()) return false;
    if (column < 0 || column >= ColumnCount) return true;
    // Each age is read once, beside its row number; the sort then compares
    // numbers only.
    using Aged = std::pair<qint64, int>;
    std::vector<Aged> aged(static_cast<size_t>(list.count()));
    for (int r = 0; r < list.count(); ++r) aged[size_t(r)] = {readAge(list.row(r).cells[size_t(column)]), r};
    const auto newestFirst = [](const Aged& a, const Aged& b) { return a.first < b.first; };
    const auto oldestFirst = [](const Aged& a, const Aged& b) { return a.first > b.first; };
    if (order == AgeOrder::Ascending) {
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
