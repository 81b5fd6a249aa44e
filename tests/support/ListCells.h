#pragma once
// Single cells and rows of the file list, by row and column number, for
// tests: built on what the commands use (row(), FileRow::setCell, the change
// announcements), so a test reaches the rows as the program does.
#include <array>
#include <utility>
#include <vector>

#include "apply/NameCheck.h"
#include "filelist/FileListModel.h"
#include "text/Text.h"

namespace kelmora::test {

// A cell's text; "" for a row or column that does not exist.
inline Text cell(const FileListModel& list, int row, int column) {
    if (row < 0 || row >= list.count() || column < 0 || column >= ColumnCount) return Text();
    return list.row(row).cell(column).toByteArray();
}

// Sets a cell and announces the change; a row or column that does not exist
// changes nothing. Setting the present name (column 0 or 2) gives the row
// that whole name as its name on disk, as a load that met a file of that
// name would, or no name on disk when no file can have it.
inline void setCell(FileListModel& list, int row, int column, const Text& text) {
    if (row < 0 || row >= list.count() || column < 0 || column >= ColumnCount) return;
    FileRow& r = list.row(row);
    r.setCell(column, text);
    if (column == ColCurrentName || column == ColExtension) {
        const NameCheck whole =
            checkFileName(r.cell(ColCurrentName).toByteArray() + r.cell(ColExtension).toByteArray());
        r.diskName = whole.problem ? FileName() : whole.fileName;
    }
    list.cellsChanged(column, column);
}

// A row's cells as texts, for comparing two rows.
inline std::array<Text, ColumnCount> cells(const FileRow& row) {
    std::array<Text, ColumnCount> out;
    for (int c = 0; c < ColumnCount; ++c) out[size_t(c)] = row.cell(c).toByteArray();
    return out;
}

// Whether a row is checked; false for a row that does not exist.
inline bool checked(const FileListModel& list, int row) {
    return row >= 0 && row < list.count() && list.row(row).checked;
}

// Appends a row (seven empty cells, unchecked) and gives its number.
inline int appendRow(FileListModel& list) {
    RowStore one;
    one.emplace_back();
    list.appendRows(std::move(one));
    return list.count() - 1;
}

// Deletes one row; the rows below move up. A row that does not exist changes nothing.
inline void deleteRow(FileListModel& list, int row) {
    if (row < 0 || row >= list.count()) return;
    const FileRow* target = &list.row(row);
    list.deleteRowsIf([target](const FileRow& r) { return &r == target; });
}

}  // namespace kelmora::test
