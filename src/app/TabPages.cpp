/*
 * Makes tab pages whose controls are placed in the tab control's own coordinates. Each white page
 * holds a canvas as large as the whole tab control, shifted by the page's offset. Filters on the
 * tab control, the pages and the page stack re-align every canvas on any move, resize, show or
 * layout request.
 */
#include "app/TabPages.h"

#include <QEvent>
#include <QTabWidget>

namespace kelmora {

CanvasPages::CanvasPages(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) { tabs->installEventFilter(this); }

QWidget* CanvasPages::add(const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(name) + QStringLiteral("面"));
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    tabs_->addTab(page, QString::fromUtf8(caption));

    auto* canvas = new QWidget(page);
    canvas->setObjectName(QString::fromUtf8(name));
    canvases_.append(canvas);
    page->installEventFilter(this);
    // addTab has already parented the page to the stack; the filter goes on a stack only when it
    // differs from the one recorded.
    if (QWidget* stack = page->parentWidget(); stack && stack != stack_) {
        stack_ = stack;
        stack->installEventFilter(this);
    }
    align();
    return canvas;
}

bool CanvasPages::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest: align(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void CanvasPages::align() {
    for (const QPointer<QWidget>& canvas : canvases_) {
        if (!canvas) continue;  // gone while the tab control is taken down
        QWidget* page = canvas->parentWidget();
        const QPoint origin = page->mapTo(tabs_, QPoint(0, 0));
        canvas->setGeometry(-origin.x(), -origin.y(), tabs_->width(), tabs_->height());
    }
}

}  // namespace kelmora
