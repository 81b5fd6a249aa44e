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
#include <QByteArray>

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
};

// The C library's own calls.
const RenameSystem& realRenameSystem();

// Renames the file at oldPath (UTF-8 bytes, as the file system takes them) to
// newPath. Returns 0 on success, otherwise the errno of the failure; on
// failure nothing has changed on disk.
//
// - A target that exists is a failure (EEXIST), whatever the file system.
// - The same path on both sides succeeds without changing anything, provided
//   the file is there (the kernel's no-replace rename would call it EEXIST).
// - Old and new names that differ only in letter case are EEXIST on a file
//   system that ignores case: the "target" is the file itself.
int renameNoReplace(const QByteArray& oldPath, const QByteArray& newPath,
                    const RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
