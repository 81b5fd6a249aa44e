#pragma once
// The look of the main window: fonts, the flat push buttons, the tab strip,
// the edit box frames.
#include <QFont>
#include <QString>

namespace kelmora {

// The font of every control but the page tabs: the default family at 12
// pixels (9 points on a 96 dpi screen), so that 16-pixel labels never clip.
QFont programFont();
// The page tabs: a Song-style face at 9 points.
QFont tabCaptionFont();
// The style sheet of the main window.
QString windowStyleSheet();

}  // namespace kelmora
