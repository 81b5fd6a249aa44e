#pragma once
// What a screen reader says of the window's controls. Every control that
// takes the focus gets a name a Chinese user understands: a button, check
// box or radio button its caption; an edit box the caption before it (with
// the caption after it where the one before repeats on its page, and a few
// names of their own where the captions around a box say too little); the
// page buttons "预 览" and "开 始" the name of their page as description.
// The window is a frame named by its title, the log panel a read-only text
// (AccessibleLog).
namespace kelmora {

class MainWindow;

// The program's own interfaces (window, log, tab strip, spin arrows): once,
// before the first control is made, as Qt keeps an interface once made.
void installAccessibleInterfaces();
// Names and descriptions of the window's controls.
void setUpAccessibility(MainWindow& w);

}  // namespace kelmora
