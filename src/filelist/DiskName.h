#pragma once
// Names as the file system holds them, kept apart from the program's texts
// by their type. The file system takes and gives bytes (UTF-8 here); the
// list shows, and the rules work on, program texts (GB18030). A row keeps
// the bytes the file system gave its present name, so a name is converted
// to a text when it is loaded, and back only when a preview changed it or a
// restore puts the loaded name back.
#include <sys/types.h>
#include <QByteArray>
#include <QHash>
#include <optional>

#include "text/CompactBytes.h"
#include "text/Text.h"

namespace kelmora {

class FileName {
public:
    FileName() = default;
    explicit FileName(QByteArrayView bytes) : bytes_(bytes) {}
    // The form of a program text; nothing when it has none (see toFileName).
    static std::optional<FileName> of(const Text& text) {
        std::optional<QByteArray> bytes = toFileName(text);
        return bytes ? std::optional<FileName>(FileName(*bytes)) : std::nullopt;
    }

    // Valid while this name lives and is not changed or moved.
    QByteArrayView bytes() const { return bytes_.view(); }
    const char* c_str() const { return bytes_.c_str(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    friend bool operator==(const FileName& a, const FileName& b) { return a.bytes() == b.bytes(); }
    friend bool operator!=(const FileName& a, const FileName& b) { return !(a == b); }

private:
    CompactBytes bytes_;
};
inline size_t qHash(const FileName& name, size_t seed = 0) { return qHash(name.bytes(), seed); }

// A name whose bytes end in a NUL byte (a FileName's, a plan's) as a
// QByteArray that borrows them, for a call that only reads it while they
// last: the system call wrappers take QByteArray.
inline QByteArray borrowedName(QByteArrayView name) { return QByteArray::fromRawData(name.data(), name.size()); }

// Which folder: the same pair for every path that leads to it.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FolderId& a, const FolderId& b) { return a.device == b.device && a.inode == b.inode; }
    friend bool operator!=(const FolderId& a, const FolderId& b) { return !(a == b); }
};
inline size_t qHash(const FolderId& id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode); }

// Which file: the same pair for each of its names (hard links, and the
// spellings of one name where a folder ignores letter case).
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId& a, const FileId& b) { return a.device == b.device && a.inode == b.inode; }
};

// A folder as a load met it: the path it was reached by (ending in '/') and
// which folder that was then. Renames are made only in that folder.
struct LoadedFolder {
    FileName path;
    FolderId id;
};

}  // namespace kelmora
