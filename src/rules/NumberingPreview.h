#pragma once
// The preview of page "排序": checked rows numbered in list order from a start
// number, the number put in front of or behind the current name.
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Where the number goes, as the page's radio buttons choose; None when
// neither is checked.
enum class NumberPlace {
    None,
    Front,  // 单选框2 将数字添加文件名前
    Back,   // 单选框5 将数字添加文件名后
};

// The page's controls as they stand when 预 览 is clicked.
struct NumberingPage {
    Text start;  // 编辑框13 起始位置
    NumberPlace place = NumberPlace::Front;
    bool separator = false;  // 选择框1 字母与原名之间是否使用分隔符
    bool pad = false;        // 选择框8 编号自动补位
};

void NumberingPreview(FileListModel& list, UiPort& ui, const NumberingPage& page);

}  // namespace kelmora
