#pragma once
// Pages of the tab control whose controls are placed relative to the tab
// control's top-left corner, tab strip included, as the window's tables give
// them. Each page holds a transparent canvas, kept at the tab control's
// origin whatever height the style gives the tab strip; a page's controls are
// children of its canvas, which is therefore also their radio group.
#include <QObject>
#include <QPointer>
#include <QVector>

class QTabWidget;
class QWidget;

namespace kelmora {

// The canvas pages of one tab control: follows the moves of the page stack
// and of the pages, and keeps every canvas at the tab control's origin.
class CanvasPages : public QObject {
public:
    explicit CanvasPages(QTabWidget* tabs);

    // Adds a white page with the caption; returns its canvas, named `name`.
    QWidget* add(const char* name, const char* caption);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void align();

    QTabWidget* tabs_;
    QPointer<QWidget> stack_;
    QVector<QPointer<QWidget>> canvases_;
};

}  // namespace kelmora
