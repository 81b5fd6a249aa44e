#pragma once
// One row of the file list.
#include <array>
#include <optional>

#include "filelist/ApplyProblem.h"
#include "filelist/Columns.h"
#include "filelist/DiskName.h"
#include "text/Text.h"

namespace kelmora {

struct FileRow {
    std::array<Text, ColumnCount> cells;
    bool checked = false;
    // Why applying the previewed name would fail, shown on the new name;
    // nothing when it would succeed. Set by the apply check after previews
    // and check mark changes; not one of the seven cells.
    std::optional<ApplyProblem> applyProblem;
    // The file's present whole name (columns 0 and 2) and its name as loaded
    // (column 4) as the file system holds them. Empty when not known (a row
    // filled cell by cell): the names are then converted from the cells.
    FileName diskName;
    FileName loadedDiskName;
};

}  // namespace kelmora
