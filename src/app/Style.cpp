#include "app/Style.h"

#include <QApplication>

namespace kelmora {

QFont programFont() {
    QFont f = QApplication::font();
    f.setPixelSize(12);
    return f;
}

QFont tabCaptionFont() {
    QFont f;
    // SimSun where it exists; otherwise the Song (Ming) face that Debian
    // ships as fonts-arphic-uming.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                   QStringLiteral("AR PL UMing TW")});
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
}

QString windowStyleSheet() {
    return QStringLiteral(R"css(
QPushButton {
    border: 1px solid rgb(120, 120, 120);
    color: black;
    background-color: rgb(216, 228, 231);
    outline: none;
    padding: 0px;
}
QPushButton:focus { background-color: rgb(205, 175, 205); }
QPushButton:hover { background-color: rgb(64, 128, 128); }
QPushButton:pressed { border-color: black; }

QCheckBox, QRadioButton { spacing: 3px; }
QCheckBox::indicator, QRadioButton::indicator { width: 13px; height: 13px; }

QLineEdit {
    border: 1px solid rgb(122, 122, 122);
    background-color: white;
    color: black;
    padding: 0px 1px;
}
QLineEdit[sunken="true"] {
    border-width: 1px;
    border-style: solid;
    border-color: rgb(105, 105, 105) rgb(227, 227, 227) rgb(227, 227, 227) rgb(105, 105, 105);
}

QTabWidget::pane {
    border: 1px solid rgb(160, 160, 160);
    background-color: white;
    top: -1px;
}
QTabBar::tab {
    border: 1px solid rgb(160, 160, 160);
    border-bottom: none;
    background-color: rgb(236, 236, 236);
    color: black;
    padding: 3px 3px 3px 3px;
    margin: 0px;
    min-width: 0px;
}
QTabBar::tab:selected { background-color: white; }
QTabBar::tab:!selected { margin-top: 2px; }
)css");
}

}  // namespace kelmora
