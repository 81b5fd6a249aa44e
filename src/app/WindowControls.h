#pragma once
// The controls the window's handlers and layout work with, by what they do.
// Controls.cpp builds the window from the control table and fills these in
// from the rows that name them (see ControlTable.cpp).

#include "text/Text.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace kelmora {

class LogPanel;

// 载入文件目录, the selection buttons and the one-click restore.
struct ListControls {
    QPushButton* loadFolder = nullptr;
    QPushButton* selectAll = nullptr;
    QPushButton* invertChecks = nullptr;
    QPushButton* clearList = nullptr;
    QPushButton* restoreNames = nullptr;
};

// 文件初级处理: the extension filter and the sort by age.
struct PrepControls {
    QLineEdit* extension = nullptr;
    QRadioButton* keepExtension = nullptr;
    QRadioButton* removeExtension = nullptr;
    QPushButton* filter = nullptr;
    QRadioButton* newestFirst = nullptr;
    QRadioButton* oldestFirst = nullptr;
    QPushButton* sort = nullptr;
};

// Page 替换.
struct ReplaceControls {
    QCheckBox* replaceInName = nullptr;
    QLineEdit* find = nullptr;
    QLineEdit* replaceWith = nullptr;
    QCheckBox* keepLetters = nullptr;
    QCheckBox* keepDigits = nullptr;
    QCheckBox* keepSymbols = nullptr;
    QCheckBox* pinyin = nullptr;
    QCheckBox* initials = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* start = nullptr;
};

// Page 删除.
struct DeleteControls {
    QRadioButton* removeText = nullptr;
    QLineEdit* textToRemove = nullptr;
    QRadioButton* afterMarker = nullptr;
    QLineEdit* afterMarkerText = nullptr;
    QRadioButton* beforeMarker = nullptr;
    QLineEdit* beforeMarkerText = nullptr;
    QRadioButton* dropLetters = nullptr;
    QRadioButton* dropHanzi = nullptr;
    QRadioButton* dropDigits = nullptr;
    QRadioButton* dropSymbols = nullptr;
    QRadioButton* range = nullptr;
    QLineEdit* rangeFirst = nullptr;
    QLineEdit* rangeLast = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* start = nullptr;
};

// Page 添加.
struct AddControls {
    QRadioButton* prefix = nullptr;
    QLineEdit* prefixText = nullptr;
    QRadioButton* suffix = nullptr;
    QLineEdit* suffixText = nullptr;
    QRadioButton* afterMarker = nullptr;
    QLineEdit* afterMarkerText = nullptr;
    QLineEdit* afterAddition = nullptr;
    QRadioButton* beforeMarker = nullptr;
    QLineEdit* beforeMarkerText = nullptr;
    QLineEdit* beforeAddition = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* start = nullptr;
};

// Page 排序.
struct NumberingControls {
    QLineEdit* firstNumber = nullptr;
    QRadioButton* front = nullptr;
    QRadioButton* back = nullptr;
    QCheckBox* separator = nullptr;
    QCheckBox* pad = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* start = nullptr;
};

// Page 属性更改.
struct ExtensionControls {
    QLineEdit* newExtension = nullptr;
    QPushButton* change = nullptr;
};

// Page 工具箱: the history of renames.
struct HistoryControls {
    QTableView* batches = nullptr;
    QLabel* folder = nullptr;  // the whole folder of the batch selected
    QPushButton* undo = nullptr;
    QPushButton* clear = nullptr;
};

struct WindowControls {
    QGroupBox* commands = nullptr;  // the group box on the left
    QTabWidget* pages = nullptr;    // the tab control in it
    QTableView* fileList = nullptr;
    LogPanel* log = nullptr;
    ListControls list;
    PrepControls prep;
    ReplaceControls replace;
    DeleteControls remove;
    AddControls add;
    NumberingControls numbering;
    ExtensionControls extension;
    HistoryControls history;
};

// The text of an edit box, read now, as a program text.
Text editText(const QLineEdit* edit);

}  // namespace kelmora
