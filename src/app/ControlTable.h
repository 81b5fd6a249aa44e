#pragma once
// The main window described as data: one row per control, in creation order.
// Within each container the rows are in the order the eye reads them, top to
// bottom: the keyboard's focus chain walks the table as a tree, a container's
// controls at the container's place (KeyboardNavigation.cpp). Controls.cpp
// builds the window from this table alone, and fills in the window's typed
// members (WindowControls) from the rows that name one.
#include <QRgb>
#include <vector>

class QWidget;

namespace kelmora {

struct WindowControls;
// Puts a control built from a row into its member of WindowControls.
using ControlBinding = void (*)(WindowControls&, QWidget*);

enum class ControlKind {
    GroupBox,
    TabControl,
    Page,  // a page of the tab control; its caption is the tab's
    PushButton,
    CheckBox,
    RadioButton,
    Edit,  // single line
    MultiLineEdit,
    LogPanel,  // the log: read-only, many lines, both scroll bars, no wrap
    Label,
    TransparentLabel,  // drawn without a background of its own
    SpinButton,        // a pair of arrows that changes nothing
    ListView,
};

enum ControlFlag : unsigned {
    StartsChecked = 1u << 0,
    CaptionCentred = 1u << 1,
    ReadOnly = 1u << 2,
    NoBorder = 1u << 3,
    SunkenBorder = 1u << 4,  // a sunken edit box frame instead of the flat line
    DigitsOnly = 1u << 5,    // typing accepts only 0-9 and '-'
    WholeNumber = 1u << 6,   // DigitsOnly, and rewritten as a whole number on focus loss
    WordWrap = 1u << 7,
    BothScrollBars = 1u << 8,
};

struct ControlSpec {
    const char* name;  // objectName
    ControlKind kind;
    const char* container;    // objectName of the parent; "" for the window itself
    const char* caption;      // UTF-8; "" for none
    int x, y, width, height;  // relative to the container (pages: to the tab control)
    unsigned flags;
    QRgb textColour;                // 0: the default colour
    ControlBinding bind = nullptr;  // nothing for controls the handlers never use
};

// Every control of the window and of the seven pages.
const std::vector<ControlSpec>& controlTable();

// The text of the About page.
const char* aboutText();

}  // namespace kelmora
