#pragma once
// How a name is shown, in the list and in the log. A file name may hold
// characters that draw nothing or that reorder the text around them: CR, LF
// and the other control characters, zero-width spaces and joiners, the
// marks and overrides of text direction, the byte-order mark. Shown as they
// are, `evil<U+202E>gpj.exe` reads as `evilexe.jpg`, `bell<BEL>.txt` as
// `bell.txt`, and a LF in a log line splits it in two so that a crafted
// name can pass for a line of the program's own. So each such character is
// shown as a visible mark instead:
//  - a C0 control character (below 0x20) and DEL as its symbol of the
//    Control Pictures block: U+2400 plus the code (LF is ␊), ␡ for DEL;
//  - every other one (C1 controls, format characters such as U+200B-U+200F,
//    U+202A-U+202E, U+2060-U+206F, U+FEFF, U+061C, the line and paragraph
//    separators and the Hangul fillers) as its code point in white square
//    brackets: 〚U+202E〛.
// A name that holds a mark's own characters (〚, or a symbol of the Control
// Pictures block) has those shown as code points too, so no name can pass
// for another: the shown text tells the name's characters back exactly.
//
// Only what is shown differs: the list's cells, the file system and the
// previews' rules keep the name's real characters.
#include <QString>

#include "text/Text.h"

namespace kelmora {

// The text as the list shows it (program text in, Unicode out).
QString shownName(QByteArrayView text);

// Appends the text to `out` as shownName shows it, in the program's code
// page: the form of names in log lines. A text with no character to mark
// (the common case: ASCII and two-byte characters only) is appended as it
// is after one scan of its bytes.
void appendShown(Text& out, QByteArrayView text);

// The byte length of what appendShown appends for the text, without making
// it when there is no mark: the measure that fits a column of the list to
// the names as it shows them.
qsizetype shownLength(QByteArrayView text);

}  // namespace kelmora
