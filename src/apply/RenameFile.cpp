#include "apply/RenameFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

#include "apply/FolderState.h"

namespace kelmora {
namespace {

// The file system does not know RENAME_NOREPLACE.
bool flagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The file system (or this file) cannot take one more hard link. EMLINK
// (the file has as many links as it may) belongs here too: a rename needs
// no extra link.
bool linkImpossible(int error) {
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// The two names of a rename in one folder (or two paths).
struct Names {
    int dirFd;
    const char* from;
    const char* to;
};

int statNoFollow(int dirFd, const char* name, struct stat* info, RenameSystem& sys) {
    return sys.fstatat(dirFd, name, info, AT_SYMLINK_NOFOLLOW);
}

// The folder part of a name, with its '/' ("./" for a bare name): looking it
// up follows a symbolic link to the folder, as the name itself does.
QByteArray folderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : name.left(slash + 1);
}

// EPERM when a sticky folder keeps the caller from renaming (or removing)
// the file: the caller is not root and owns neither folder nor file.
// Otherwise 0, also when the folder cannot be looked at (the link decides).
int stickyRefusal(int dirFd, const QByteArray& oldName, RenameSystem& sys) {
    const uid_t caller = sys.geteuid();
    if (caller == 0) return 0;
    struct stat folder;
    if (sys.fstatat(dirFd, folderOf(oldName).constData(), &folder, 0) != 0) return 0;
    if (!(folder.st_mode & S_ISVTX) || folder.st_uid == caller) return 0;
    struct stat file;
    if (statNoFollow(dirFd, oldName.constData(), &file, sys) != 0) return errno;
    return file.st_uid == caller ? 0 : EPERM;
}

// Link under the new name, then drop the old name. Sets linkFailed when the
// first step failed (so nothing changed); the caller may then try otherwise.
int renameByLink(const Names& n, RenameSystem& sys, bool& linkFailed) {
    linkFailed = sys.linkat(n.dirFd, n.from, n.dirFd, n.to, 0) != 0;
    if (linkFailed) return errno;
    if (sys.unlinkat(n.dirFd, n.from, 0) == 0) return 0;
    // The old name could not go: take the new name away again so the file
    // is back where it was, under one name.
    const int error = errno;
    sys.unlinkat(n.dirFd, n.to, 0);
    return error;
}

// Last resort on file systems with neither the flag nor hard links. A check
// that the new name is absent followed by a plain rename would leave a
// window in which another program's new file there is replaced; instead the
// name is taken first with a file of our own, which no other creator can
// pass, and the plain rename replaces only that.
int renameOntoPlaceholder(const Names& n, RenameSystem& sys) {
    const int fd = sys.openat(n.dirFd, n.to, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    struct stat made;
    const bool known = ::fstat(fd, &made) == 0;
    ::close(fd);
    if (sys.renameat(n.dirFd, n.from, n.dirFd, n.to) == 0) return 0;
    const int error = errno;
    // Remove the placeholder only while it is still the empty file we made:
    // whatever took its place since is someone else's.
    struct stat now;
    if (known && statNoFollow(n.dirFd, n.to, &now, sys) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino && now.st_size == 0)
        sys.unlinkat(n.dirFd, n.to, 0);
    return error;
}

// The no-replace rename itself, with its fallbacks. A call the folder's
// file system is known to refuse is passed over.
int moveNoReplace(int dirFd, const QByteArray& oldName, const QByteArray& newName, RenameSystem& sys,
                  RenameAbilities& can) {
    const Names n{dirFd, oldName.constData(), newName.constData()};
    if (can.noReplaceFlag != false) {
        if (sys.renameat2(dirFd, n.from, dirFd, n.to, RENAME_NOREPLACE) == 0) return 0;
        const int error = errno;
        if (!flagRefused(error)) return error;
        can.noReplaceFlag = false;
    }

    // Where the kernel would refuse to drop the old name, the link could not
    // be undone either (the new name is just as protected): two names and a
    // failure. So ask first.
    if (const int refused = stickyRefusal(dirFd, oldName, sys)) return refused;
    if (can.hardLinks != false) {
        bool linkFailed = false;
        const int linkError = renameByLink(n, sys, linkFailed);
        if (!linkFailed || !linkImpossible(linkError)) return linkError;
        // A file with as many links as it may have says nothing of the
        // others; the rest does of the file system.
        if (linkError != EMLINK) can.hardLinks = false;
    }
    return renameOntoPlaceholder(n, sys);
}

// Whether two different names are one directory entry: the same file, and
// the file has no other name (two hard links would be two entries).
bool oneEntry(int dirFd, const QByteArray& oldName, const QByteArray& newName, RenameSystem& sys) {
    struct stat a, b;
    if (statNoFollow(dirFd, oldName.constData(), &a, sys) != 0 ||
        statNoFollow(dirFd, newName.constData(), &b, sys) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == 1;
}

// Whether the new name differs from the old one in letter case alone and
// the folder lists the old name but not the new one: then the new name was
// found as the old one's entry, spelt otherwise (a folder that ignores case
// where the file system numbers one file anew for each spelling). Two hard
// links of the file are two entries, as in oneEntry.
bool caseVariantOfItself(int dirFd, const QByteArray& oldName, const QByteArray& newName, RenameSystem& sys) {
    if (nameKey(oldName, true) != nameKey(newName, true)) return false;
    struct stat file;
    if (statNoFollow(dirFd, oldName.constData(), &file, sys) != 0 || file.st_nlink != 1) return false;
    const QByteArray folder = folderOf(oldName);
    const int listFd = openat(dirFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return false;
    }
    const QByteArray oldEntry = oldName.mid(oldName.lastIndexOf('/') + 1);
    const QByteArray newEntry = newName.mid(newName.lastIndexOf('/') + 1);
    bool oldListed = false, newListed = false;
    while (const dirent* entry = readdir(dir)) {
        oldListed |= oldEntry == entry->d_name;
        newListed |= newEntry == entry->d_name;
    }
    closedir(dir);
    return oldListed && !newListed;
}

// Renames through a name of our own in the folder of the old name, never
// replacing anything; a failed second step moves the file back.
int renameThroughTemporary(int dirFd, const QByteArray& oldName, const QByteArray& newName, RenameSystem& sys,
                           RenameAbilities& can) {
    const qsizetype slash = oldName.lastIndexOf('/');
    const QByteArray folder = oldName.left(slash + 1);
    int error = EEXIST;
    QByteArray temporary;
    // A name someone else holds is taken: try a few others.
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temporary = folder + ".kelmora-rename-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        error = moveNoReplace(dirFd, oldName, temporary, sys, can);
    }
    if (error) return error;
    error = moveNoReplace(dirFd, temporary, newName, sys, can);
    if (error) moveNoReplace(dirFd, temporary, oldName, sys, can);
    return error;
}

}  // namespace

int RenameSystem::renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned int flags) {
    return ::renameat2(oldDirFd, oldName, newDirFd, newName, flags);
}
int RenameSystem::linkat(int oldDirFd, const char* oldName, int newDirFd, const char* newName, int flags) {
    return ::linkat(oldDirFd, oldName, newDirFd, newName, flags);
}
int RenameSystem::unlinkat(int dirFd, const char* name, int flags) { return ::unlinkat(dirFd, name, flags); }
int RenameSystem::fstatat(int dirFd, const char* name, struct stat* info, int flags) {
    return ::fstatat(dirFd, name, info, flags);
}
int RenameSystem::renameat(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
    return ::renameat(oldDirFd, oldName, newDirFd, newName);
}
int RenameSystem::openat(int dirFd, const char* name, int flags, mode_t mode) {
    return ::openat(dirFd, name, flags, mode);
}
uid_t RenameSystem::geteuid() { return ::geteuid(); }

RenameSystem& realRenameSystem() {
    static RenameSystem real;
    return real;
}

int renameNoReplace(int dirFd, const FileName& oldName, const FileName& newName, RenameSystem& sys) {
    RenameAbilities unknown;
    return renameNoReplace(dirFd, oldName, newName, sys, unknown);
}

int renameNoReplace(int dirFd, const FileName& oldFileName, const FileName& newFileName, RenameSystem& sys,
                    RenameAbilities& folder) {
    const QByteArray oldName = borrowedName(oldFileName.bytes()), newName = borrowedName(newFileName.bytes());
    if (oldName.isEmpty() || newName.isEmpty()) return ENOENT;

    if (oldName == newName) {
        // Nothing to move; succeed as a plain rename would, if the file is there.
        struct stat info;
        return statNoFollow(dirFd, oldName.constData(), &info, sys) == 0 ? 0 : errno;
    }

    const int error = moveNoReplace(dirFd, oldName, newName, sys, folder);
    if (error == EEXIST &&
        (oneEntry(dirFd, oldName, newName, sys) || caseVariantOfItself(dirFd, oldName, newName, sys)))
        return renameThroughTemporary(dirFd, oldName, newName, sys, folder);
    return error;
}

}  // namespace kelmora
