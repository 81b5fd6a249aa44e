#include "apply/FolderState.h"

namespace kelmora {

QByteArray nameKey(const QByteArray& name, bool ignoresCase) {
    if (!ignoresCase) return name;
    const QString unicode = QString::fromUtf8(name);
    const QByteArray folded = unicode.toCaseFolded().toUtf8();
    // A NUL byte is in no name on disk, so this key matches none of theirs.
    if (unicode.toUtf8() != name) return QByteArray(1, '\0') + name;
    return folded;
}

}  // namespace kelmora
