#pragma once
// Pages of the tab control whose controls are placed relative to the tab
// control's top-left corner, tab strip included, as the window's tables give
// them. Each page holds a transparent canvas, kept at the tab control's
// origin whatever height the style gives the tab strip; a page's controls are
// children of its canvas, which is therefore also their radio group.
class QTabWidget;
class QWidget;

namespace kelmora {

// Adds a white page with the caption; returns its canvas, named `name`.
QWidget* addCanvasPage(QTabWidget* tabs, const char* name, const char* caption);

}  // namespace kelmora
