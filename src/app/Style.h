#pragma once
// The look of the main window: fonts, the flat push buttons, the tab strip,
// the edit box frames, the height of the file list's rows.
#include <QFont>
#include <QProxyStyle>
#include <QString>

class QLabel;
class QTableView;

namespace kelmora {

// The font of every control but the page tabs, and of the standard dialogs:
// a CJK face whose ASCII characters are half as wide as its hanzi (6 and 12
// pixels at the program's 12-pixel size), the metrics the fixed layout and
// the fitted list columns count with.
QFont programFont();
// The families programFont() asks fontconfig for, best first.
QStringList programFontFamilies();
// The program's font for a one-line caption in a box of the given width:
// where the caption is wider than the box, its characters are set closer
// together, just enough that the whole caption shows.
QFont captionFont(const QString& caption, int width);
// A word-wrapped label whose lines are taller than its box is centred
// vertically, so that the line boxes' empty rims above the first line and
// below the last are what the box cuts, not the characters.
void fitWrappedCaption(QLabel* label);
// The page tabs: a Song-style face at 9 points.
QFont tabCaptionFont();
// The style sheet of the main window.
QString windowStyleSheet();

// The application's style: the platform's own, except that the buttons of
// message boxes and other standard dialogs carry no icons.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The height of one row of the file list: the font's line and the row's
// check box with a pixel above and below, as compact as a report list.
int fileListRowHeight(const QTableView* view);
// A list of reports, one selectable row each, none editable: rows as compact
// as the file list's, no row numbers, a boxed frame, fixed left-aligned
// headers.
void setUpReportList(QTableView* view);

}  // namespace kelmora
