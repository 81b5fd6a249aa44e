#pragma once
// One row of the file list.
#include <array>

#include "filelist/Columns.h"
#include "text/Text.h"

namespace kelmora {

struct FileRow {
    std::array<Text, ColumnCount> cells;
    bool checked = false;
    qint32 itemValue = 0;
    // Why applying the previewed name would fail, shown on the new name; empty
    // when it would succeed. Set by the apply check after previews and check
    // mark changes; not one of the seven cells.
    Text applyProblem;
};

}  // namespace kelmora
