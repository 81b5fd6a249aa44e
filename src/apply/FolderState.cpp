#include "apply/FolderState.h"

namespace kelmora {

Text nameKey(const Text& name, bool ignoresCase) {
    if (!ignoresCase) return name;
    const std::optional<QByteArray> utf8 = toFileName(name);
    // A NUL byte is in no name on disk, so this key matches none of theirs.
    if (!utf8) return QByteArray(1, '\0') + name;
    return QString::fromUtf8(*utf8).toCaseFolded().toUtf8();
}

}  // namespace kelmora
