#pragma once
// The one way this program renames a file: from one full path to another,
// never replacing a file that already holds the new path.
//
// On Linux a plain rename(2) silently replaces the target, so we ask the
// kernel for a rename that refuses to (RENAME_NOREPLACE). File systems that
// do not know that flag get the safest substitute they allow: a hard link
// under the new name then removal of the old name (link(2) never replaces),
// and only where hard links are impossible too, a plain rename onto an empty
// placeholder that we create first with O_CREAT|O_EXCL: no other creator can
// take the name in between, and the rename only ever replaces our own file.
//
// A folder that ignores letter case (vfat, exfat, SMB shares, ext4 with
// casefold) calls "A.txt" taken when only "a.txt" is there: the target is the
// file itself. Such a rename goes in two no-replace steps through a name of
// our own in the same folder.
#include <sys/types.h>
#include <QByteArray>
#include <optional>

#include "filelist/DiskName.h"

struct stat;

namespace kelmora {

// The system calls the rename is built from: the C library's own. Tests
// derive from it and pass their instance in, to reach every fallback. Each
// returns 0 (or a file descriptor) or -1 with errno set, as the C library
// does. Names are taken relative to a folder descriptor (AT_FDCWD: the
// current folder, or a full path).
class RenameSystem {
public:
    virtual ~RenameSystem() = default;

    virtual int renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned int flags);
    virtual int linkat(int oldDirFd, const char* oldName, int newDirFd, const char* newName, int flags);
    virtual int unlinkat(int dirFd, const char* name, int flags);
    // Called with AT_SYMLINK_NOFOLLOW, or 0 for a folder named with its '/'.
    virtual int fstatat(int dirFd, const char* name, struct stat* info, int flags);
    virtual int renameat(int oldDirFd, const char* oldName, int newDirFd, const char* newName);
    // Creates the placeholder (O_CREAT | O_EXCL).
    virtual int openat(int dirFd, const char* name, int flags, mode_t mode);
    // The effective user the renames run as.
    virtual uid_t geteuid();
};

// The C library's calls, as the program uses them.
RenameSystem& realRenameSystem();

// What the file system of one folder is known to take, kept by a batch for
// each of its folders: a call refused once (or known refused from the file
// system's type) is not made again for every file. Nothing: not known yet.
struct RenameAbilities {
    std::optional<bool> noReplaceFlag;  // renameat2 with RENAME_NOREPLACE
    std::optional<bool> hardLinks;      // link, for the no-replace fallback
};

// Renames the file oldName to newName, both in the folder open as dirFd (or
// paths, with AT_FDCWD), given as the file system takes them (UTF-8 bytes).
// Returns 0 on success, otherwise the errno of the failure; on failure
// nothing has changed on disk (but for the one case below).
//
// - A target that exists is a failure (EEXIST), whatever the file system.
// - The same name on both sides succeeds without changing anything, provided
//   the file is there (the kernel's no-replace rename would call it EEXIST).
// - Where the new name is taken by the very same directory entry (a folder
//   that ignores letter case, renaming "a.txt" to "A.txt": the two names
//   lead to one file, or the folder lists the old name and not the new
//   one, where a file system numbers one file anew for each spelling), the
//   file takes
//   the new name through a temporary one; should the second step fail, it
//   goes back to its old name (were even that refused, it would keep the
//   temporary name: renamed, never lost). Two hard links of one file are
//   two entries: the target exists.
// - In a sticky folder (like /tmp) only root, the folder's owner and the
//   file's owner may rename the file (EPERM otherwise); the fallback through
//   a hard link checks this before it links, as it could not undo the link
//   after the kernel refused to remove the old name.
// - Without the flag and without hard links, the new name is first made an
//   empty file of ours (O_CREAT|O_EXCL: EEXIST when it is taken), then the
//   file is renamed onto it. Should that rename fail, the placeholder goes
//   again, but only while it is still the file we made (same device and
//   inode, still empty). A file system that lets us create no placeholder
//   fails the rename with the error it gave.
int renameNoReplace(int dirFd, const FileName& oldName, const FileName& newName,
                    RenameSystem& sys = realRenameSystem());
// The same, with what the folder's file system is known to take; learns
// from a refusal.
int renameNoReplace(int dirFd, const FileName& oldName, const FileName& newName, RenameSystem& sys,
                    RenameAbilities& folder);

}  // namespace kelmora
