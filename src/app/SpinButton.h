#pragma once
// A spin button that is linked to nothing: a vertical pair of up and down
// arrows. Clicking them changes no value and no other control.
#include <QWidget>

class QToolButton;

namespace kelmora {

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);
    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace kelmora
