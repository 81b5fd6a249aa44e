/*
 * Draws a solid ring, kWidth pixels wide in a fixed colour, along the edges of whichever listed
 * target has the focus, and hides when none has it. The constructor gives the frame a style it
 * owns, which removes the frame's margins and masks off the inside, then tracks the application's
 * focus changes.
 */
#include "app/FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHintReturnMask>

namespace kelmora {
namespace {

// The ring lies on the target's own edges, kWidth pixels wide: no margin
// around it, and a mask that leaves the inside to the target.
class RingStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_FocusFrame_Mask && option) {
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
                const int w = FocusRing::kWidth;
                // With a 100×40 rect and width 2, the mask is the rect minus its inner 96×36, so
                // the frame covers only the border band.
                mask->region = QRegion(option->rect) - QRegion(option->rect.adjusted(w, w, -w, -w));
            }
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

FocusRing::FocusRing(QWidget* window, QList<QWidget*> targets) : QFocusFrame(window), targets_(std::move(targets)) {
    auto* style = new RingStyle;
    // Parenting the style to the frame deletes it with the frame.
    style->setParent(this);
    setStyle(style);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

FocusRing::~FocusRing() = default;

QColor FocusRing::colour() { return QColor(64, 128, 128); }

void FocusRing::follow(QWidget* now) {
    for (QWidget* t : targets_) {
        if (now == t) {
            setWidget(t);
            show();
            raise();
            return;
        }
    }
    // Detaching stops the frame following the previous target's geometry.
    setWidget(nullptr);
    hide();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QColor c = colour();
    p.fillRect(QRect(r.left(), r.top(), r.width(), kWidth), c);
    // QRect::bottom() is top+height−1: with top 0 and height 40, bottom is 39 and the strip covers
    // rows 38–39.
    p.fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), c);
    p.fillRect(QRect(r.left(), r.top(), kWidth, r.height()), c);
    p.fillRect(QRect(r.right() - kWidth + 1, r.top(), kWidth, r.height()), c);
}

}  // namespace kelmora
