#pragma once
// The no-replace rename (RenameFile.h) by whole paths, for tests that rename
// one file without opening its folder first.
#include <fcntl.h>
#include <QByteArray>

#include "apply/RenameFile.h"

namespace kelmora::test {

inline int renameNoReplace(const QByteArray& oldPath, const QByteArray& newPath,
                           RenameSystem& sys = realRenameSystem()) {
    return kelmora::renameNoReplace(AT_FDCWD, FileName(oldPath), FileName(newPath), sys);
}

}  // namespace kelmora::test
