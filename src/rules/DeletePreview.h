#pragma once
// The preview of page "删除": a range of characters, a text, everything after
// or before a marker, or every character of one class taken out of the current
// name of checked rows, into the new-name column.
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"
#include "text/CharClass.h"

namespace kelmora {

// The mode chosen by the page's radio buttons; None when none is checked.
enum class DeleteMode {
    None,
    Range,         // 单选框1 从
    RemoveText,    // 单选框3 删除文件名中的：
    AfterMarker,   // 单选框4 删除：… 以后的所有字符
    BeforeMarker,  // 单选框12 删除：… 以前的所有字符
    Class,         // 单选框8 to 单选框11
};

// The page's controls as they stand when 预 览 is clicked.
struct DeletePage {
    DeleteMode mode = DeleteMode::RemoveText;
    Text rangeFirst;        // 编辑框1
    Text rangeLast;         // 编辑框2
    Text textToRemove;      // 编辑框4
    Text afterMarkerText;   // 编辑框5
    Text beforeMarkerText;  // 编辑框6
    DropOptions drop;       // 单选框8 to 单选框11: the classes the class mode drops
};

void DeletePreview(FileListModel& list, UiPort& ui, const DeletePage& page);

}  // namespace kelmora
