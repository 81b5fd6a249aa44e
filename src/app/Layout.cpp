/*
 * Sets the sizes and places of the window's controls from its outer size, one coordinate per step,
 * each width or height clamped to between zero and kMaxControlExtent.
 */
#include "app/Layout.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "app/LogPanel.h"
#include "app/MainWindow.h"

namespace kelmora {
namespace {

int clampExtent(int v) { return std::clamp(v, 0, kMaxControlExtent); }

void setWidth(QWidget* c, int width) { c->resize(clampExtent(width), c->height()); }
void setHeight(QWidget* c, int height) { c->resize(c->width(), clampExtent(height)); }
void setTop(QWidget* c, int top) { c->move(c->x(), top); }

}  // namespace

void layoutForOuterSize(MainWindow& w, QSize outer) {
    const WindowControls& c = w.controls();
    QWidget* box = c.commands;
    QWidget* list = c.fileList;
    QWidget* log = c.log;
    QWidget* tabs = c.pages;
    const int W = outer.width();
    const int H = outer.height();

    // Each step reads the values the steps before it have written.
    setHeight(box, H - box->y() - 10);
    setWidth(list, W - box->width() - 30);
    // Uses the box height just set and the log's current height: for a box of 570 and a log of 100
    // the list gets 425.
    setHeight(list, box->height() - log->height() - 45);
    setWidth(log, list->width());
    setTop(log, list->height() + 20);
    setHeight(tabs, H - tabs->y() - 55);
}

}  // namespace kelmora
