#pragma once
// The focus of the file list and of the log panel, shown as a ring in the
// window's own colour along their edges, whether or not a row or the caret
// shows it too. A focus frame, so that assistive technology does not take
// it for a control.
#include <QFocusFrame>

namespace kelmora {

class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // Rings each of `targets` while it has the focus.
    FocusRing(QWidget* window, QList<QWidget*> targets);
    ~FocusRing() override;

    // Its colour and width.
    static QColor colour();
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* now);

    QList<QWidget*> targets_;
};

}  // namespace kelmora
