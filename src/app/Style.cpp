/*
 * Gathers the window's shared look: font choices for controls and page tabs, a caption font that
 * tightens letter spacing until a caption fits, vertical centring for wrapped labels that
 * overflow, a proxy style that strips icons from dialog button boxes, and the row height and
 * settings of report tables. The functions keep no state and need no order of calls. Each one
 * returns a value or changes only the widget it is given.
 */
#include "app/Style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>

namespace kelmora {

QStringList programFontFamilies() {
    // WenQuanYi Zen Hei Mono is Debian's fonts-wqy-zenhei; the others have
    // the same half-width ASCII where they are installed. Fontconfig takes
    // the first it has.
    return {QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
            QStringLiteral("NSimSun"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")};
}

// The style hint matters only when none of the families is installed; the typewriter hint then
// asks for some fixed-pitch face.
QFont programFont() {
    QFont f;
    f.setFamilies(programFontFamilies());
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
}

// The caption is measured in the program font; when it is wider than width, every character's
// advance is cut by the same whole number of pixels. Example: 10 characters measuring 65 pixels in
// a 60-pixel box give over 5 and closer (5 + 9) / 10 = 1, so the caption loses about 10 pixels.
QFont captionFont(const QString& caption, int width) {
    QFont f = programFont();
    const int over = QFontMetrics(f).horizontalAdvance(caption) - width;
    if (over > 0) {
        // Whole pixels a character, rounded up, so that the caption fits.
        const int n = int(caption.size());
        // Rounds over / n up, so that n characters together lose at least over pixels.
        const int closer = (over + n - 1) / n;
        f.setLetterSpacing(QFont::AbsoluteSpacing, -qreal(closer));
    }
    return f;
}

void fitWrappedCaption(QLabel* label) {
    // The text overflows when the height it needs at the label's present width exceeds the label's
    // height; only the vertical alignment bits are replaced, and the horizontal ones are kept.
    if (label->wordWrap() && label->heightForWidth(label->width()) > label->height())
        label->setAlignment((label->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter);
}

QFont tabCaptionFont() {
    QFont f;
    // SimSun where it exists; otherwise the Song (Ming) face that Debian
    // ships as fonts-arphic-uming.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
}

ProgramStyle::ProgramStyle() : QProxyStyle() {}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // Returning 0 turns the hint off for every widget; all other hints go to the wrapped platform
    // style.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int fileListRowHeight(const QTableView* view) {
    const int text = QFontMetrics(view->font()).height();
    const int box = view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view);
    // Example: a 14-pixel line and a 13-pixel check box give a row of 16 pixels.
    return std::max(text, box) + 2;
}

void setUpReportList(QTableView* view) {
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    // A zero minimum lets the fixed row height go below the header's own minimum section size. The
    // height is read from the view's font at this call, so a font set later does not change it.
    rows->setMinimumSectionSize(0);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fileListRowHeight(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setFrameShape(QFrame::Box);
    view->setLineWidth(1);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Line edits whose dynamic property sunken is true get a darker top and left edge. The pane's top
// of -1 lays it one pixel under the tab strip, and unselected tabs sit 2 pixels lower than the
// selected one.
QString windowStyleSheet() {
    // Every control of the window sits in a group box; the dialogs the window
    // owns (message boxes, the folder picker, the progress dialog) do not, and
    // keep the standard look of their buttons and boxes.
    return QStringLiteral(R"css(
QGroupBox QPushButton {
    border: 1px solid rgb(120, 120, 120);
    color: black;
    background-color: rgb(216, 228, 231);
    outline: none;
    padding: 0px;
}
QGroupBox QPushButton:focus { background-color: rgb(205, 175, 205); }
QGroupBox QPushButton:hover { background-color: rgb(64, 128, 128); }
QGroupBox QPushButton:pressed { border-color: black; }
QGroupBox QPushButton:disabled { color: rgb(128, 128, 128); border-color: rgb(170, 170, 170); }

QGroupBox QCheckBox, QGroupBox QRadioButton { spacing: 3px; }
QGroupBox QCheckBox:focus, QGroupBox QRadioButton:focus { background-color: rgb(205, 175, 205); }
QGroupBox QCheckBox::indicator, QGroupBox QRadioButton::indicator { width: 13px; height: 13px; }

QGroupBox QLineEdit {
    border: 1px solid rgb(122, 122, 122);
    background-color: white;
    color: black;
    padding: 0px 1px;
}
QGroupBox QLineEdit:focus { border-color: rgb(64, 128, 128); }
QGroupBox QLineEdit[sunken="true"] {
    border-width: 1px;
    border-style: solid;
    border-color: rgb(105, 105, 105) rgb(227, 227, 227) rgb(227, 227, 227) rgb(105, 105, 105);
}
QGroupBox QLineEdit[sunken="true"]:focus { border-color: rgb(64, 128, 128); }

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
QTabBar::tab:selected:focus { background-color: rgb(205, 175, 205); border-color: rgb(64, 128, 128); }
QTabBar { outline: none; }
QTabBar::tab:!selected { margin-top: 2px; }
)css");
}

}  // namespace kelmora
