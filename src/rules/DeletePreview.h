#pragma once
// The preview of page "删除": a range of characters, a text, everything after
// or before a marker, or every character of one class taken out of the current
// name of checked rows, into the new-name column.
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"
#include "text/CharClass.h"

namespace kelmora {

// The page's controls as they stand when 预 览 is clicked.
struct DeletePage {
    bool range = false;         // 单选框1 从
    Text rangeFirst;            // 编辑框1
    Text rangeLast;             // 编辑框2
    bool removeText = true;     // 单选框3 删除文件名中的：
    Text textToRemove;          // 编辑框4
    bool afterMarker = false;   // 单选框4 删除：… 以后的所有字符
    Text afterMarkerText;       // 编辑框5
    bool beforeMarker = false;  // 单选框12 删除：… 以前的所有字符
    Text beforeMarkerText;      // 编辑框6
    DropOptions drop;           // 单选框8 to 单选框11, the class mode
};

void DeletePreview(FileListModel& list, UiPort& ui, const DeletePage& page);

}  // namespace kelmora
