/*
 * Holds the main window's layout as one static table of ControlSpec rows, built on the first call
 * and shared afterwards. Each row names a control, its kind, its container by name, caption,
 * geometry, flags and text colour. A row may also carry a capture-free binding lambda that stores
 * the built widget in its typed WindowControls member through bindAs. A container's row comes
 * before the rows inside it, since the builder looks each parent up by name among the controls
 * already built. The About page's text comes from aboutText(), which joins the version and project
 * macros into one literal.
 */
#include "app/ControlTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "app/LogPanel.h"
#include "app/Version.h"
#include "app/WindowControls.h"

namespace kelmora {
namespace {

// A control of another kind than its member stops the program at its start.
template <class T>
void bindAs(T*& member, QWidget* control) {
    // qobject_cast gives null when the widget is not a T, which would leave the member null.
    member = qobject_cast<T*>(control);
    // The program then ends with the control's name. A row bound to a member of the wrong type is
    // therefore caught on the very first start, before any handler can use a null member.
    if (!member) qFatal("control %s is of another kind than its member", qPrintable(control->objectName()));
}

// The binding of a row to the member WindowControls::m.
#define BIND(m) [](WindowControls& c, QWidget* control) { bindAs(c.m, control); }

using K = ControlKind;
// Each colour carries an opaque alpha byte, so none equals 0, the value a row uses for the default
// colour.
constexpr QRgb kPurple = 0xff5830e0;  // RGB(88,48,224)
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;

}  // namespace

// The table is a function-local static: it is built on the first call only, and every later call
// returns the same vector. The BIND lambdas capture nothing and so convert to the plain
// ControlBinding function pointer the row stores.
const std::vector<ControlSpec>& controlTable() {
    // Order matters in two ways. Every container's row must precede the rows inside it, since
    // Controls.cpp resolves each parent among the controls already built and a missing parent
    // skips the row. Within a container, the order is the keyboard focus order. Page rows carry
    // zero geometry, which the builder never reads, as pages are made through CanvasPages. Rows
    // that end before the binding get nullptr, so those controls are built but kept in no
    // WindowControls member.
    static const std::vector<ControlSpec> table = {
        // ---- the window ----
        {"分组框1", K::GroupBox, "", "文件夹选择", 8, 8, 288, 552, CaptionCentred, 0, BIND(commands)},
        {"超级列表框1", K::ListView, "", "", 297, 14, 591, 466, 0, 0, BIND(fileList)},
        {"编辑框3", K::LogPanel, "", "", 296, 488, 592, 74, ReadOnly | BothScrollBars, 0, BIND(log)},

        // ---- 分组框1: loading and selection ----
        {"载入目录按钮", K::PushButton, "分组框1", "载入文件目录", 12, 82, 261, 25, 0, 0, BIND(list.loadFolder)},
        {"全选超级按钮", K::PushButton, "分组框1", "全 选", 12, 112, 69, 25, 0, 0, BIND(list.selectAll)},
        {"反选超级按钮", K::PushButton, "分组框1", "反 选", 109, 112, 69, 25, 0, 0, BIND(list.invertChecks)},
        {"超级按钮4", K::PushButton, "分组框1", "清空列表", 205, 112, 69, 25, 0, 0, BIND(list.clearList)},
        {"超级按钮1", K::PushButton, "分组框1", "杯具了一键还原文件名", 11, 142, 262, 25, 0, 0,
         BIND(list.restoreNames)},
        {"分组框2", K::GroupBox, "分组框1", "文件初级处理【可选】", 8, 175, 265, 129, CaptionCentred, kPurple},

        // ---- 分组框2: extension filter and sort by age ----
        {"分组框3", K::GroupBox, "分组框2", "", 12, 11, 244, 75, 0, 0},
        {"分组框4", K::GroupBox, "分组框2", "", 12, 79, 244, 48, 0, 0},
        {"标签1", K::Label, "分组框3", "填写扩展名：", 13, 12, 72, 16, 0, 0},
        {"过滤编辑框", K::Edit, "分组框3", "", 82, 13, 43, 16, SunkenBorder, 0, BIND(prep.extension)},
        {"标签8", K::Label, "分组框3", "注意不要加点 ", 140, 12, 81, 16, 0, kRed},
        {"过滤保留单选框2", K::RadioButton, "分组框3", "只保留此扩展名文件", 9, 36, 137, 16, 0, 0,
         BIND(prep.keepExtension)},
        {"过滤删去单选框1", K::RadioButton, "分组框3", "清除此扩展名文件", 9, 54, 120, 16, 0, 0,
         BIND(prep.removeExtension)},
        {"开始过滤按钮", K::PushButton, "分组框3", "开始过滤", 154, 42, 71, 21, 0, 0, BIND(prep.filter)},
        {"排序单选框1", K::RadioButton, "分组框4", "将文件按创建时间排序：由远到进排序", 8, 8, 228, 16, 0, 0,
         BIND(prep.newestFirst)},
        {"排序单选框2", K::RadioButton, "分组框4", "由近到远排序", 8, 26, 100, 16, 0, 0, BIND(prep.oldestFirst)},
        {"开始过滤按钮1", K::PushButton, "分组框4", "开始排序", 153, 23, 75, 21, 0, 0, BIND(prep.sort)},

        // ---- the tab control and its pages ----
        {"高级选择夹1", K::TabControl, "分组框1", "", 7, 310, 266, 232, 0, 0, BIND(pages)},
        {"替换页", K::Page, "高级选择夹1", "替换", 0, 0, 0, 0, 0, 0},
        {"删除页", K::Page, "高级选择夹1", "删除", 0, 0, 0, 0, 0, 0},
        {"添加页", K::Page, "高级选择夹1", "添加", 0, 0, 0, 0, 0, 0},
        {"排序页", K::Page, "高级选择夹1", "排序", 0, 0, 0, 0, 0, 0},
        {"属性更改页", K::Page, "高级选择夹1", "属性更改", 0, 0, 0, 0, 0, 0},
        {"工具箱页", K::Page, "高级选择夹1", "工具箱", 0, 0, 0, 0, 0, 0},
        {"关于页", K::Page, "高级选择夹1", "关于", 0, 0, 0, 0, 0, 0},

        // ---- page 替换 ----
        {"选择框2", K::CheckBox, "替换页", "原名中的：", 22, 55, 92, 16, StartsChecked, 0, BIND(replace.replaceInName)},
        {"替换文本编辑框", K::Edit, "替换页", "", 117, 54, 124, 17, 0, 0, BIND(replace.find)},
        // 48 pixels of caption in 42: only the colon's empty right half is cut off.
        {"透明标签2", K::TransparentLabel, "替换页", "替换为：", 33, 78, 42, 24, 0, 0},
        {"替换文本编辑框2", K::Edit, "替换页", "", 116, 81, 125, 17, 0, 0, BIND(replace.replaceWith)},
        {"分组框5", K::GroupBox, "替换页", "附选框", 8, 103, 233, 91, CaptionCentred, 0},
        {"选择框6", K::CheckBox, "分组框5", "汉字变字母", 8, 31, 88, 16, 0, 0, BIND(replace.pinyin)},
        {"选择框3", K::CheckBox, "分组框5", "原字母保留", 8, 50, 88, 16, StartsChecked, 0, BIND(replace.keepLetters)},
        {"选择框4", K::CheckBox, "分组框5", "原符号保留", 8, 71, 88, 16, StartsChecked, 0, BIND(replace.keepSymbols)},
        {"选择框7", K::CheckBox, "分组框5", "取汉字首字母", 120, 31, 92, 16, 0, 0, BIND(replace.initials)},
        {"选择框5", K::CheckBox, "分组框5", "原数字保留", 120, 50, 88, 16, StartsChecked, 0, BIND(replace.keepDigits)},
        {"替换预览按钮8", K::PushButton, "替换页", "预 览", 49, 200, 45, 22, 0, 0, BIND(replace.preview)},
        {"超级按钮9", K::PushButton, "替换页", "开 始", 169, 201, 45, 22, 0, 0, BIND(replace.start)},

        // ---- page 删除 ----
        {"单选框3", K::RadioButton, "删除页", "删除文件名中的：", 8, 49, 120, 16, StartsChecked, 0,
         BIND(remove.removeText)},
        {"编辑框4", K::Edit, "删除页", "", 128, 49, 121, 16, 0, 0, BIND(remove.textToRemove)},
        {"单选框4", K::RadioButton, "删除页", "删除：", 8, 69, 56, 16, 0, 0, BIND(remove.afterMarker)},
        {"编辑框5", K::Edit, "删除页", "", 72, 68, 84, 16, 0, 0, BIND(remove.afterMarkerText)},
        {"标签2", K::Label, "删除页", "以后的所有字符", 167, 68, 90, 16, 0, 0},
        {"单选框12", K::RadioButton, "删除页", "删除：", 8, 89, 62, 16, 0, 0, BIND(remove.beforeMarker)},
        {"编辑框6", K::Edit, "删除页", "", 72, 88, 81, 16, 0, 0, BIND(remove.beforeMarkerText)},
        {"标签3", K::Label, "删除页", "以前的所有字符", 168, 88, 90, 16, 0, 0},
        {"单选框8", K::RadioButton, "删除页", "删除所有英文字母", 8, 106, 127, 16, 0, 0, BIND(remove.dropLetters)},
        {"单选框9", K::RadioButton, "删除页", "删除所有汉字", 8, 123, 96, 16, 0, 0, BIND(remove.dropHanzi)},
        {"单选框10", K::RadioButton, "删除页", "删除所有数字", 8, 141, 96, 16, 0, 0, BIND(remove.dropDigits)},
        {"单选框11", K::RadioButton, "删除页", "删除所有符号", 8, 158, 96, 16, 0, 0, BIND(remove.dropSymbols)},
        {"单选框1", K::RadioButton, "删除页", "从", 8, 177, 32, 16, 0, 0, BIND(remove.range)},
        {"编辑框1", K::Edit, "删除页", "", 40, 177, 24, 16, WholeNumber, 0, BIND(remove.rangeFirst)},
        {"调节器1", K::SpinButton, "删除页", "", 64, 177, 16, 16, 0, 0},
        {"标签6", K::Label, "删除页", "字符到", 80, 176, 40, 16, 0, 0},
        {"编辑框2", K::Edit, "删除页", "", 118, 177, 24, 16, DigitsOnly, 0, BIND(remove.rangeLast)},
        {"调节器2", K::SpinButton, "删除页", "", 142, 177, 16, 16, 0, 0},
        {"标签7", K::Label, "删除页", "字符删除", 161, 177, 55, 16, 0, 0},
        {"超级按钮11", K::PushButton, "删除页", "预 览", 56, 204, 45, 22, 0, 0, BIND(remove.preview)},
        {"超级按钮12", K::PushButton, "删除页", "开 始", 176, 203, 45, 22, 0, 0, BIND(remove.start)},

        // ---- page 添加 ----
        {"单选框15", K::RadioButton, "添加页", "文件名前加：", 7, 49, 97, 16, StartsChecked, 0, BIND(add.prefix)},
        {"编辑框7", K::Edit, "添加页", "", 106, 49, 143, 16, 0, 0, BIND(add.prefixText)},
        {"单选框16", K::RadioButton, "添加页", "文件名后加：", 7, 69, 97, 16, 0, 0, BIND(add.suffix)},
        {"编辑框8", K::Edit, "添加页", "", 106, 69, 143, 16, 0, 0, BIND(add.suffixText)},
        {"单选框17", K::RadioButton, "添加页", "在字符：", 8, 92, 72, 16, 0, 0, BIND(add.afterMarker)},
        {"编辑框9", K::Edit, "添加页", "", 82, 91, 55, 16, 0, 0, BIND(add.afterMarkerText)},
        {"标签4", K::Label, "添加页", "后添加", 141, 91, 44, 16, 0, 0},
        {"编辑框10", K::Edit, "添加页", "", 185, 92, 65, 16, 0, 0, BIND(add.afterAddition)},
        {"单选框18", K::RadioButton, "添加页", "在字符：", 8, 116, 73, 16, 0, 0, BIND(add.beforeMarker)},
        {"编辑框11", K::Edit, "添加页", "", 82, 115, 55, 16, 0, 0, BIND(add.beforeMarkerText)},
        {"标签5", K::Label, "添加页", "前添加", 141, 115, 44, 16, 0, 0},
        {"编辑框12", K::Edit, "添加页", "", 185, 116, 65, 16, 0, 0, BIND(add.beforeAddition)},
        {"超级按钮14", K::PushButton, "添加页", "预 览", 48, 192, 45, 22, 0, 0, BIND(add.preview)},
        {"超级按钮15", K::PushButton, "添加页", "开 始", 176, 193, 45, 22, 0, 0, BIND(add.start)},

        // ---- page 排序 ----
        {"标签9", K::Label, "排序页", "起始位置", 7, 61, 50, 16, 0, 0},
        {"编辑框13", K::Edit, "排序页", "", 58, 61, 36, 16, DigitsOnly | SunkenBorder, 0, BIND(numbering.firstNumber)},
        {"单选框2", K::RadioButton, "排序页", "将数字添加文件名前", 5, 88, 128, 16, StartsChecked, 0,
         BIND(numbering.front)},
        {"单选框5", K::RadioButton, "排序页", "将数字添加文件名后", 5, 109, 128, 16, 0, 0, BIND(numbering.back)},
        {"选择框1", K::CheckBox, "排序页", "字母与原名之间是否使用分隔符", 6, 129, 195, 16, 0, 0,
         BIND(numbering.separator)},
        {"选择框8", K::CheckBox, "排序页", "编号自动补位", 6, 149, 96, 16, 0, 0, BIND(numbering.pad)},
        {"超级按钮17", K::PushButton, "排序页", "预 览", 56, 194, 45, 22, 0, 0, BIND(numbering.preview)},
        {"超级按钮18", K::PushButton, "排序页", "开 始", 168, 193, 45, 22, 0, 0, BIND(numbering.start)},

        // ---- page 属性更改 ----
        {"透明标签1", K::TransparentLabel, "属性更改页", "注意：\r\n更改文件扩展名，可能会造成原文件无法正常运行！", 8,
         42, 208, 48, WordWrap, kBlue},
        {"标签11", K::Label, "属性更改页", "统一将扩展名更改为：", 16, 98, 120, 16, 0, 0},
        {"编辑框15", K::Edit, "属性更改页", "", 144, 98, 35, 16, SunkenBorder, 0, BIND(extension.newExtension)},
        {"替换预览按钮1", K::PushButton, "属性更改页", "预 览", 96, 149, 45, 22, 0, 0, BIND(extension.change)},

        // ---- page 工具箱: the history of renames ----
        {"改名记录列表框", K::ListView, "工具箱页", "", 8, 42, 250, 134, 0, 0, BIND(history.batches)},
        {"改名记录文件夹标签", K::Label, "工具箱页", "", 8, 180, 250, 16, 0, 0, BIND(history.folder)},
        {"撤销改名按钮", K::PushButton, "工具箱页", "撤销所选改名", 12, 200, 100, 22, 0, 0, BIND(history.undo)},
        {"清空记录按钮", K::PushButton, "工具箱页", "清空记录", 176, 200, 70, 22, 0, 0, BIND(history.clear)},

        // ---- page 关于 ----
        {"编辑框14", K::MultiLineEdit, "关于页", aboutText(), 9, 42, 248, 176, ReadOnly | NoBorder | WordWrap, 0},
    };
    // Callers share this one vector; the reference stays valid for the rest of the program.
    return table;
}

#undef BIND

// Returns a string literal, whose storage lasts for the whole program, so the About row can keep
// the pointer as its caption. Its lines end in CR LF like every multi-line caption in the table;
// caption() in Controls.cpp turns them into LF.
const char* aboutText() {
    // The doubled backslashes show as single '\' separators on the page. KELMORA_VERSION and
    // KELMORA_PROJECT_URL must expand to string literals for this adjacent-literal joining to
    // compile.
    return "软件特点：\r\n"
           "无需安装\\操作简单\\功能强大\\定时更新不捆绑任何软件\\插件\r\n"
           "\r\n"
           "用法：点“载入文件目录”选一个文件夹，或把文件拖到窗口上；"
           "选一个页面填好规则，点“预 览”看新名字，满意后点“开 始”。"
           "只处理打勾的文件。改错了，点“杯具了一键还原文件名”。"
           "\r\n"
           "版本 " KELMORA_VERSION "  " KELMORA_PROJECT_URL;
}

}  // namespace kelmora
