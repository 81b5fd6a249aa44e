#pragma once
// The one way this program renames a file: from one full path to another,
// never replacing a file that already holds the new path.
//
// On Linux a plain rename(2) silently replaces the target, so we ask the
// kernel for a rename that refuses to (RENAME_NOREPLACE). File systems that
// do not know that flag get the safest substitute they allow: a hard link
// under the new name then removal of the old name (link(2) never replaces),
// and only where hard links are impossible too, a check that the target is
// absent right before a plain rename.
//
// A folder that ignores letter case (vfat, exfat, SMB shares, ext4 with
// casefold) calls "A.txt" taken when only "a.txt" is there: the target is the
// file itself. Such a rename goes in two no-replace steps through a name of
// our own in the same folder.
#include <QByteArray>
#include <sys/types.h>

struct stat;

namespace kelmora {

// The system calls the rename is built from. The program uses the real ones;
// tests put in their own to reach every fallback. Each returns 0 or -1 with
// errno set, as the C library does.
struct RenameSystem {
    int (*renameat2)(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath,
                     unsigned int flags);
    int (*link)(const char* oldPath, const char* newPath);
    int (*unlink)(const char* path);
    int (*lstat)(const char* path, struct stat* info);
    int (*rename)(const char* oldPath, const char* newPath);
    // The effective user the renames run as; the C library's when null.
    uid_t (*geteuid)() = nullptr;
};

// The C library's own calls.
const RenameSystem& realRenameSystem();

// Renames the file at oldPath (UTF-8 bytes, as the file system takes them) to
// newPath. Returns 0 on success, otherwise the errno of the failure; on
// failure nothing has changed on disk (but for the one case below).
//
// - A target that exists is a failure (EEXIST), whatever the file system.
// - The same path on both sides succeeds without changing anything, provided
//   the file is there (the kernel's no-replace rename would call it EEXIST).
// - Where the new path is taken by the very same directory entry (a folder
//   that ignores letter case, renaming "a.txt" to "A.txt"), the file takes
//   the new name through a temporary one; should the second step fail, it
//   goes back to its old name (were even that refused, it would keep the
//   temporary name: renamed, never lost). Two hard links of one file are
//   two entries: the target exists.
// - In a sticky folder (like /tmp) only root, the folder's owner and the
//   file's owner may rename the file (EPERM otherwise); the fallback through
//   a hard link checks this before it links, as it could not undo the link
//   after the kernel refused to remove the old name.
int renameNoReplace(const QByteArray& oldPath, const QByteArray& newPath,
                    const RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
