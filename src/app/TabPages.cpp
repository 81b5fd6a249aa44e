#include "app/TabPages.h"

#include <QEvent>
#include <QPointer>
#include <QTabWidget>
#include <QVector>

namespace kelmora {
namespace {

// Follows the moves of the page stack and of the pages, and keeps every
// canvas at the tab control's origin.
class CanvasAligner : public QObject {
public:
    explicit CanvasAligner(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
        tabs->installEventFilter(this);
    }

    void add(QWidget* page, QWidget* canvas) {
        canvases_.append(canvas);
        page->installEventFilter(this);
        if (QWidget* stack = page->parentWidget(); stack && stack != stack_) {
            stack_ = stack;
            stack->installEventFilter(this);
        }
        align();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            align();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void align() {
        for (const QPointer<QWidget>& canvas : canvases_) {
            if (!canvas) continue;  // gone while the tab control is taken down
            QWidget* page = canvas->parentWidget();
            const QPoint origin = page->mapTo(tabs_, QPoint(0, 0));
            canvas->setGeometry(-origin.x(), -origin.y(), tabs_->width(), tabs_->height());
        }
    }

    QTabWidget* tabs_;
    QPointer<QWidget> stack_;
    QVector<QPointer<QWidget>> canvases_;
};

}  // namespace

QWidget* addCanvasPage(QTabWidget* tabs, const char* name, const char* caption) {
    const QString alignerName = QStringLiteral("kelmora_canvas_aligner");
    auto* aligner = static_cast<CanvasAligner*>(
        tabs->findChild<QObject*>(alignerName, Qt::FindDirectChildrenOnly));
    if (!aligner) {
        aligner = new CanvasAligner(tabs);
        aligner->setObjectName(alignerName);
    }

    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(name) + QStringLiteral("面"));
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    tabs->addTab(page, QString::fromUtf8(caption));

    auto* canvas = new QWidget(page);
    canvas->setObjectName(QString::fromUtf8(name));
    aligner->add(page, canvas);
    return canvas;
}

}  // namespace kelmora
