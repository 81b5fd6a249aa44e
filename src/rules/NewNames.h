#pragma once
// Small pieces shared by the previews, which write the new-name column.
// They announce nothing: each preview announces its changes once.
#include <optional>
#include <type_traits>

#include "filelist/FileListModel.h"
#include "filelist/RunAside.h"
#include "filelist/UiPort.h"

namespace kelmora {

// A pass over every row that lets the window in every few thousand rows, so
// that a preview of a million names never holds it up; meanwhile the list
// is busy, so no command changes its rows. A preview is short and gives a
// whole column, so a cancel does not cut it short.
class RowPass {
public:
    RowPass(FileListModel& list, UiPort& ui) : list_(list), ui_(ui), busy_(list, ui) {}

    void atRow(int r) {
        if (r % 4096 == 0) ui_.keepResponsive(r, list_.count());
    }

private:
    FileListModel& list_;
    UiPort& ui_;
    BusyList busy_;
};

// Empties the new-name column of every row, checked or not.
inline void clearNewNames(FileListModel& list, UiPort& ui) {
    RowPass pass(list, ui);
    for (int r = 0; r < list.count(); ++r) {
        pass.atRow(r);
        list.row(r).setCell(ColNewName, Text());
    }
}

// What writeNewNames does with the rows that are not checked.
enum class UncheckedRows { Keep, Clear };

// Writes make(current name) into the new-name column of every checked row,
// in one pass from the first row to the last, and gives the number of rows
// written. When make gives an optional text, a row for which it gives
// nothing keeps its new name and is not counted. With UncheckedRows::Clear
// the rows that are not checked have their new name emptied in the same pass.
template <UncheckedRows unchecked = UncheckedRows::Keep, class Make>
qint64 writeNewNames(FileListModel& list, UiPort& ui, Make make) {
    using Result = std::invoke_result_t<Make&, const Text&>;
    RowPass pass(list, ui);
    qint64 count = 0;
    for (int r = 0; r < list.count(); ++r) {
        pass.atRow(r);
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
