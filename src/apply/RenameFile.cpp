#include "apply/RenameFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmora {
namespace {

int sysRenameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath,
                 unsigned int flags) {
    return ::renameat2(oldDirFd, oldPath, newDirFd, newPath, flags);
}
int sysLink(const char* oldPath, const char* newPath) { return ::link(oldPath, newPath); }
int sysUnlink(const char* path) { return ::unlink(path); }
int sysLstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int sysRename(const char* oldPath, const char* newPath) { return ::rename(oldPath, newPath); }

// The file system does not know RENAME_NOREPLACE.
bool flagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The file system (or this file) cannot take one more hard link. EMLINK
// (the file has as many links as it may) belongs here too: a rename needs
// no extra link.
bool linkImpossible(int error) {
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == ENOSYS ||
           error == EMLINK;
}

// Whether a path names nothing: 0 when absent, EEXIST when present,
// otherwise the error that kept us from knowing.
int checkAbsent(const char* path, const RenameSystem& sys) {
    struct stat info;
    if (sys.lstat(path, &info) == 0) return EEXIST;
    return errno == ENOENT ? 0 : errno;
}

// Link under the new name, then drop the old name. Sets linkFailed when the
// first step failed (so nothing changed); the caller may then try otherwise.
int renameByLink(const char* oldPath, const char* newPath, const RenameSystem& sys,
                 bool& linkFailed) {
    linkFailed = sys.link(oldPath, newPath) != 0;
    if (linkFailed) return errno;
    if (sys.unlink(oldPath) == 0) return 0;
    // The old name could not go: take the new name away again so the file
    // is back where it was, under one name.
    const int error = errno;
    sys.unlink(newPath);
    return error;
}

int renameIfAbsent(const char* oldPath, const char* newPath, const RenameSystem& sys) {
    // Last resort on file systems with neither the flag nor hard links: a
    // window remains between the check and the rename, the least we can do.
    if (const int error = checkAbsent(newPath, sys)) return error;
    return sys.rename(oldPath, newPath) == 0 ? 0 : errno;
}

}  // namespace

const RenameSystem& realRenameSystem() {
    static const RenameSystem real{sysRenameat2, sysLink, sysUnlink, sysLstat, sysRename};
    return real;
}

int renameNoReplace(const QByteArray& oldPath, const QByteArray& newPath, const RenameSystem& sys) {
    const char* from = oldPath.constData();
    const char* to = newPath.constData();
    if (oldPath.isEmpty() || newPath.isEmpty()) return ENOENT;

    if (oldPath == newPath) {
        // Nothing to move; succeed as a plain rename would, if the file is there.
        struct stat info;
        return sys.lstat(from, &info) == 0 ? 0 : errno;
    }

    if (sys.renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (!flagRefused(error)) return error;

    bool linkFailed = false;
    const int linkError = renameByLink(from, to, sys, linkFailed);
    if (!linkFailed || !linkImpossible(linkError)) return linkError;
    return renameIfAbsent(from, to, sys);
}

}  // namespace kelmora
