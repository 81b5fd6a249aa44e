#pragma once
// Whether a text can be given to a file as its whole name (base name and
// extension). Pure: no system call, so the previews can use it to mark names
// that a rename would refuse.
#include <optional>

#include "filelist/DiskName.h"
#include "text/Text.h"

namespace kelmora {

enum class NameProblem {
    Empty,           // ""
    HasNul,          // a NUL byte
    NotConvertible,  // no UTF-8 form (not valid in the program's code page)
    HasSlash,        // '/' would put the file into another folder
    DotName,         // "." or "..": the folder itself or its parent
    TooLong,         // more than kMaxNameBytes bytes in UTF-8
};

// The longest name any file system we rename on takes, in bytes of UTF-8:
// 255 UTF-16 units of three bytes each (FAT, exFAT and NTFS count units;
// Linux's own file systems take 255 bytes). The limit of a folder's own file
// system is checked against its rules (see FileSystemRules).
inline constexpr int kMaxNameBytes = 3 * 255;

struct NameCheck {
    std::optional<NameProblem> problem;  // nothing when the name is fine
    FileName fileName;                   // the name in UTF-8 when it is fine
};

// Checks a whole file name and gives its UTF-8 form.
NameCheck checkFileName(const Text& name);

// Why a whole file name cannot be given to a file, or nothing when it can.
inline std::optional<NameProblem> newNameProblem(const Text& name) { return checkFileName(name).problem; }

}  // namespace kelmora
