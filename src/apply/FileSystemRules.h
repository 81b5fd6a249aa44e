#pragma once
// What a folder's file system allows in a name and which calls it takes:
// the characters and names it refuses, how it counts a name's length, whether
// it ignores letter case, whether it knows the no-replace rename and hard
// links. Known file systems give their rules from the table in
// FileSystemRules.cpp; where the type tells nothing certain, the scan of a
// folder decides letter case and the batch learns the calls from their first
// refusal.
#include <sys/types.h>
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "filelist/ApplyProblem.h"

namespace kelmora {

// How a file system counts a name's length.
enum class NameUnits : quint8 {
    Bytes,  // bytes of UTF-8 (Linux's own file systems)
    Utf16,  // UTF-16 code units (FAT, exFAT, NTFS): a hanzi is one, an emoji two
};

struct FileSystemRules {
    const char* kind = "posix";  // the table's name for the file system
    // The characters \ : * ? " < > | are refused, and so are U+0001 to U+001F.
    bool refusesWindowsCharacters = false;
    bool refusesDelete = false;    // U+007F
    bool refusesNonAscii = false;  // every character beyond ASCII
    bool refusesTrailingDot = false;
    bool refusesTrailingSpace = false;
    bool refusesReservedNames = false;  // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension
    NameUnits units = NameUnits::Bytes;
    int maxLength = 255;
    // Nothing where the type does not tell: the folder is asked.
    std::optional<bool> ignoresCase;
    std::optional<bool> noReplaceFlag;  // renameat2 with RENAME_NOREPLACE
    std::optional<bool> hardLinks;
};

// Why the file system refuses a whole name (UTF-8, as the file system takes
// it), or nothing when it takes it.
std::optional<ApplyProblem> refusedName(const FileSystemRules& rules, QByteArrayView name);

// The rules of a file system from what identifies it: the type statfs gives,
// the type and source of its line in /proc/self/mountinfo ("fuseblk",
// "fuse.fusefat", "vfat"), its mount options, the signature found in its
// boot sector (nothing when unknown) and the longest name statvfs gives.
FileSystemRules rulesForType(unsigned long statfsType, QByteArrayView mountType, QByteArrayView mountOptions,
                             QByteArrayView bootSignature, long nameMax);

// The file-system type a boot sector (its first 512 bytes) shows: "exfat",
// "ntfs", "vfat", or nothing.
QByteArray bootSignature(QByteArrayView sector);

// The rules of the file system that holds the folder open as dirFd (O_PATH
// is enough): learned once per mount and kept for the run.
FileSystemRules rulesOfFolder(int dirFd);

}  // namespace kelmora
