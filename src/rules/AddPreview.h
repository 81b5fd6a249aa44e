#pragma once
// The preview of page "添加": a text put in front of the current name, at its
// end, or right after or before a marker, into the new-name column of checked
// rows. Rows it does not write keep what their new-name column held.
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// The mode chosen by the page's radio buttons; None when none is checked.
enum class AddMode {
    None,
    Prefix,        // 单选框15 文件名前加：
    Suffix,        // 单选框16 文件名后加：
    AfterMarker,   // 单选框17 在字符：… 后添加
    BeforeMarker,  // 单选框18 在字符：… 前添加
};

// The page's controls as they stand when 预 览 is clicked.
struct AddPage {
    AddMode mode = AddMode::Prefix;
    Text prefixText;        // 编辑框7
    Text suffixText;        // 编辑框8
    Text afterMarkerText;   // 编辑框9
    Text afterAddition;     // 编辑框10
    Text beforeMarkerText;  // 编辑框11
    Text beforeAddition;    // 编辑框12
};

void AddPreview(FileListModel& list, UiPort& ui, const AddPage& page);

}  // namespace kelmora
