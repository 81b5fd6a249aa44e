#pragma once
// One look at a folder for the apply forecast: which folder it is, the names
// in it, whether we may rename in it and how it compares names.
//
// A folder we may search and write but not read (mode 0300) cannot be
// listed, yet renames in it work: there the scan looks up the names the rows
// need one by one instead of listing.
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <QByteArray>
#include <QHash>
#include <optional>

#include "apply/FileSystemRules.h"
#include "apply/NameSet.h"
#include "filelist/DiskName.h"

namespace kelmora {

// A folder's own stat as far as it tells whether its names may have changed:
// creating, removing or renaming an entry sets its modification time, and
// a change of owner or permissions its change time.
struct FolderStamp {
    FolderId id;
    timespec modified{};
    timespec changed{};
    static FolderStamp of(const struct stat& info);
    friend bool operator==(const FolderStamp& a, const FolderStamp& b);
};

// What a lookup of one name found.
struct NameInfo {
    FileId file;
    uid_t owner = 0;
    nlink_t links = 1;
};

// Flips the letter case of the ASCII letters of a UTF-8 name (no byte of a
// longer UTF-8 character is an ASCII letter).
QByteArray flipAsciiCase(const QByteArray& utf8);

// Of names that are all in one folder: one with an ASCII letter whose
// flipped form is not among them, the name to ask the folder about letter
// case. Nothing when there is none.
std::optional<QByteArray> caseProbeName(const NameSet& names);

class FolderScan {
public:
    // Looks at the folder open as dirFd (O_PATH is enough). The caller is the
    // effective user the renames will run as.
    static FolderScan read(int dirFd, uid_t caller);

    FolderStamp stamp;
    // When the look began, to tell whether a later unchanged stamp can be
    // trusted (a change in the same clock tick keeps the stamp).
    timespec began{};
    // Every name (keyed, see nameKey) when the folder could be listed, as the
    // file system gave it.
    bool listed = false;
    NameSet names;
    bool writable = false;
    // Its file system's rules (learned once per mount).
    FileSystemRules rules;
    // Given by the file system's type, or decided when the folder was listed
    // or, for one that could not be, once a name with an ASCII letter has
    // been found in it.
    std::optional<bool> ignoresCase;
    // A sticky folder of someone else, and we are not root: only our own
    // files may be renamed in it.
    bool ownFilesOnly = false;
    uid_t caller = 0;

    // For a folder that could not be listed, the names looked up in it
    // (exactly as the rows spell them): true when there.
    QHash<QByteArray, bool> looked;

    // For a folder that could not be listed: looks up each name not looked
    // up yet, and decides the letter case once it can.
    void lookUp(int dirFd, const QList<QByteArray>& names);

    // One lookup of a name, not following a symbolic link. Nothing when it
    // is not there or cannot be looked up.
    static std::optional<NameInfo> lookUpOne(int dirFd, const QByteArray& name);

private:
    void decideCase(int dirFd, const QByteArray& probe);
};

}  // namespace kelmora
