/*
 * Reads a line edit's present text as program Text.
 */
#include "app/WindowControls.h"

#include <QLineEdit>

namespace kelmora {

Text editText(const QLineEdit* edit) { return fromUnicode(edit->text()); }

}  // namespace kelmora
