#pragma once
// Input rules of the page edit boxes. Typed characters from space upward are
// filtered; control keys (Backspace, Ctrl+V) and pasted or dropped text are
// not.
#include <QString>

class QLineEdit;

namespace kelmora {

// Typing accepts only the digits 0 to 9 and '-'.
void acceptOnlyDigits(QLineEdit* edit);
// As acceptOnlyDigits, and on focus loss the text is rewritten as the whole
// number it starts with (see normalisedWholeNumber).
void acceptWholeNumber(QLineEdit* edit);

// The text read as a decimal whole number: leading blanks skipped, an
// optional sign, the digits up to the first other character (0 when there
// are none), clamped to the range of a signed 32-bit number, written back in
// decimal; 0 gives the empty text.
QString normalisedWholeNumber(const QString& text);

}  // namespace kelmora
