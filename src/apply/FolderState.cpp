#include "apply/FolderState.h"

#include "text/Text.h"

namespace kelmora {

QByteArray nameKey(const QByteArray& name, bool ignoresCase) {
    if (!ignoresCase) return name;
    const std::optional<QString> unicode = unicodeOfFileName(name);
    // A NUL byte is in no name on disk, so this key matches none of theirs.
    if (!unicode) return QByteArray(1, '\0') + name;
    return unicode->toCaseFolded().toUtf8();
}

}  // namespace kelmora
