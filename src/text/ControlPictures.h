#pragma once
// Names as log lines show them. A file name may hold CR, LF, TAB and every
// other control character; written into the log panel as it is, a LF would
// split one line in two and a crafted name could pass for a line of the
// program's own. Only log lines are written this way: the list and the file
// system keep the name's bytes.
#include "text/Text.h"

namespace kelmora {

// Appends the text to `out` with each control character (the bytes below
// 0x20 and 0x7F) shown as its symbol of the Control Pictures block: U+2400
// plus the code (LF is U+240A), U+2421 for 0x7F, in the program's code page.
// Such a byte is always a character of its own in the program's text, never
// part of a double- or four-byte one.
void AppendShown(Text& out, QByteArrayView text);

}  // namespace kelmora
