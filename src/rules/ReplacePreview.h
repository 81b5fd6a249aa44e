#pragma once
// The preview of page "替换": the current name with one text replaced by
// another, rebuilt by KeepFilter, into the new-name column of checked rows.
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"
#include "text/CharClass.h"

namespace kelmora {

// The page's controls as they stand when 预 览 is clicked.
struct ReplacePage {
    bool replaceInName = true;  // 选择框2 原名中的：
    Text find;                  // 替换文本编辑框
    Text replaceWith;           // 替换文本编辑框2
    KeepOptions keep;           // the five boxes of 分组框5 附选框
};

void ReplacePreview(FileListModel& list, UiPort& ui, const ReplacePage& page);

}  // namespace kelmora
