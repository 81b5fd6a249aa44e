#pragma once
// Why a row fails, or would fail, when a batch renames its file. The apply
// forecast stores it in the row; the list shows its text as the new name's
// tool tip.
#include "text/Text.h"

namespace kelmora {

enum class ApplyProblem : quint8 {
    DuplicateTarget,  // an earlier row takes the same new name
    TargetExists,     // a file holds the new name and no earlier row moves it away
    InvalidName,      // the new name cannot be given to a file
    SourceMissing,    // the file is no longer at its present name
    FolderReadOnly,   // the folder does not let us rename in it
    OthersFile,       // a sticky folder keeps us from renaming another user's file
    NoNewName,        // checked without a previewed name: counted, never renamed
    FolderChanged,    // the folder's path leads to another folder than it did at the load
    Refused,          // the file system refused the rename for another reason
    // The folder's file system refuses the new name (see FileSystemRules):
    RefusedBackslash,  // one of the characters \ : * ? " < > |
    RefusedColon,
    RefusedStar,
    RefusedQuestion,
    RefusedQuote,
    RefusedLess,
    RefusedGreater,
    RefusedBar,
    RefusedControl,        // a control character (U+0001 to U+001F)
    RefusedNonAscii,       // a character beyond ASCII
    RefusedTrailingDot,    // a name that ends in '.'
    RefusedTrailingSpace,  // a name that ends in ' '
    RefusedReservedName,   // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9
    TooLongBytes,          // longer than the file system's limit in bytes
    TooLongUnits,          // longer than 255 UTF-16 units
    TargetExistsAnyCase,   // a file holds the new name, spelt alike but for letter case, where case is ignored
};

// The text shown for a problem, in the program's language.
const Text& applyProblemText(ApplyProblem problem);

}  // namespace kelmora
