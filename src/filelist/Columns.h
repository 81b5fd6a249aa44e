#pragma once

namespace kelmora {

// The seven text cells of a file list row, by column number.
enum Column : int {
    ColCurrentName = 0,  // 现使用文件名: base name on disk now
    ColNewName = 1,      // 预览新文件名: previewed base name
    ColExtension = 2,    // 属性: extension with its leading dot
    ColStatus = 3,       // 状态: outcome of the last batch
    ColLoadedName = 4,   // 自动备份文件名: whole name as loaded
    ColFolder = 5,       // 备份信息路劲: folder, ending in '/'
    ColAge = 6,          // 自动备份序号: age in seconds at load time
    ColumnCount = 7
};

// Widths the list starts with, in pixels.
inline constexpr int kInitialColumnWidth[ColumnCount] = {100, 100, 50, 80, 50, 80, 80};

// Columns 4 to 6 are working columns, always kept out of sight.
inline constexpr bool isWorkingColumn(int column) { return column >= ColLoadedName; }

}  // namespace kelmora
