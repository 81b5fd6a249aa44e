#include "apply/RenameFile.h"

#include <QRandomGenerator>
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

// The folder part of a path, with its '/' ("./" for a bare name): lstat of
// it follows a symbolic link to the folder, as the path itself does.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

// EPERM when a sticky folder keeps the caller from renaming (or removing)
// the file: the caller is not root and owns neither folder nor file.
// Otherwise 0, also when the folder cannot be looked at (the link decides).
int stickyRefusal(const QByteArray& oldPath, const RenameSystem& sys) {
    const uid_t caller = sys.geteuid ? sys.geteuid() : ::geteuid();
    if (caller == 0) return 0;
    struct stat folder;
    if (sys.lstat(folderOf(oldPath).constData(), &folder) != 0) return 0;
    if (!(folder.st_mode & S_ISVTX) || folder.st_uid == caller) return 0;
    struct stat file;
    if (sys.lstat(oldPath.constData(), &file) != 0) return errno;
    return file.st_uid == caller ? 0 : EPERM;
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

// The no-replace rename itself, with its fallbacks.
int moveNoReplace(const QByteArray& oldPath, const QByteArray& newPath, const RenameSystem& sys) {
    const char* from = oldPath.constData();
    const char* to = newPath.constData();
    if (sys.renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (!flagRefused(error)) return error;

    // Where the kernel would refuse to drop the old name, the link could not
    // be undone either (the new name is just as protected): two names and a
    // failure. So ask first.
    if (const int refused = stickyRefusal(oldPath, sys)) return refused;
    bool linkFailed = false;
    const int linkError = renameByLink(from, to, sys, linkFailed);
    if (!linkFailed || !linkImpossible(linkError)) return linkError;
    return renameIfAbsent(from, to, sys);
}

// Whether two different paths are one directory entry: the same file, and
// the file has no other name (two hard links would be two entries).
bool oneEntry(const QByteArray& oldPath, const QByteArray& newPath, const RenameSystem& sys) {
    struct stat a, b;
    if (sys.lstat(oldPath.constData(), &a) != 0 || sys.lstat(newPath.constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == 1;
}

// Renames through a name of our own in the folder of the old path, never
// replacing anything; a failed second step moves the file back.
int renameThroughTemporary(const QByteArray& oldPath, const QByteArray& newPath, const RenameSystem& sys) {
    const QByteArray folder = folderOf(oldPath);
    int error = EEXIST;
    QByteArray temporary;
    // A name someone else holds is taken: try a few others.
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temporary = folder + ".kelmora-rename-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        error = moveNoReplace(oldPath, temporary, sys);
    }
    if (error) return error;
    error = moveNoReplace(temporary, newPath, sys);
    if (error) moveNoReplace(temporary, oldPath, sys);
    return error;
}

}  // namespace

const RenameSystem& realRenameSystem() {
    static const RenameSystem real{sysRenameat2, sysLink, sysUnlink, sysLstat, sysRename};
    return real;
}

int renameNoReplace(const QByteArray& oldPath, const QByteArray& newPath, const RenameSystem& sys) {
    if (oldPath.isEmpty() || newPath.isEmpty()) return ENOENT;

    if (oldPath == newPath) {
        // Nothing to move; succeed as a plain rename would, if the file is there.
        struct stat info;
        return sys.lstat(oldPath.constData(), &info) == 0 ? 0 : errno;
    }

    const int error = moveNoReplace(oldPath, newPath, sys);
    if (error == EEXIST && oneEntry(oldPath, newPath, sys)) return renameThroughTemporary(oldPath, newPath, sys);
    return error;
}

}  // namespace kelmora
