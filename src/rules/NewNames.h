#pragma once
// Small pieces shared by the previews, which write the new-name column.
// They announce nothing: each preview announces its changes once.
#include <optional>
#include <type_traits>

#include "filelist/FileListModel.h"

namespace kelmora {

// Empties the new-name column of every row, checked or not.
inline void clearNewNames(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r) list.row(r).setCell(ColNewName, Text());
}

// What writeNewNames does with the rows that are not checked.
enum class UncheckedRows { Keep, Clear };

// Writes make(current name) into the new-name column of every checked row,
// in one pass from the first row to the last, and gives the number of rows
// written. When make gives an optional text, a row for which it gives
// nothing keeps its new name and is not counted. With UncheckedRows::Clear
// the rows that are not checked have their new name emptied in the same pass.
template <UncheckedRows unchecked = UncheckedRows::Keep, class Make>
qint64 writeNewNames(FileListModel& list, Make make) {
    using Result = std::invoke_result_t<Make&, const Text&>;
    qint64 count = 0;
    for (int r = 0; r < list.count(); ++r) {
        FileRow& row = list.row(r);
        if (!row.checked) {
            if constexpr (unchecked == UncheckedRows::Clear) row.setCell(ColNewName, Text());
            continue;
        }
        // The rule reads the name where the row keeps it; what it gives is
        // copied into the row before the name can change.
        const QByteArrayView current = row.cell(ColCurrentName);
        const Text name = Text::fromRawData(current.data(), current.size());
        if constexpr (std::is_same_v<Result, std::optional<Text>>) {
            const std::optional<Text> result = make(name);
            if (!result) continue;
            row.setCell(ColNewName, *result);
        } else {
            row.setCell(ColNewName, make(name));
        }
        ++count;
    }
    return count;
}

}  // namespace kelmora
