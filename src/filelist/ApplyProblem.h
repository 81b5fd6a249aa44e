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
};

// The text shown for a problem, in the program's language.
const Text& applyProblemText(ApplyProblem problem);

}  // namespace kelmora
