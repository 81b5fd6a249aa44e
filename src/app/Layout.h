#pragma once
// Layout on resize: the group box on the left and the tab control in it grow
// downwards, the file list grows to the right and downwards, and the log
// panel follows the list's width and stays just under it. Every other control
// keeps its place.
#include <QSize>

namespace kelmora {

class MainWindow;

// Largest width or height given to a control.
inline constexpr int kMaxControlExtent = 32627;

// Lays the four following controls out for the window's outer size (frame
// and title bar included).
void layoutForOuterSize(MainWindow& w, QSize outer);

}  // namespace kelmora
