#pragma once
// Which checked rows would fail if the new names were applied now, and why.
// The forecast walks the rows in list order exactly as applying does: a row
// whose target is held by a file fails even when a later row would move that
// file away, and the first of two rows with the same target wins.
#include <optional>
#include <vector>

#include "apply/FolderState.h"
#include "filelist/FileListModel.h"

namespace kelmora {

enum class ApplyProblem {
    DuplicateTarget,  // an earlier checked row takes the same new path
    TargetExists,     // a file holds the new path and no earlier row moves it away
    InvalidName,      // the new name cannot be given to a file
    SourceMissing,    // the file is no longer at its current path
    FolderReadOnly,   // the folder does not let us rename in it
    OthersFile,       // a sticky folder keeps us from renaming another user's file
};

// The rows whose apply would be attempted: checked, with a new name.
inline bool wouldApply(const FileRow& row) {
    return row.checked && !row.cells[ColNewName].isEmpty();
}

// The forecast for every row (nothing for rows that would succeed or are not
// applied), from the rows and the present states of their folders. A folder
// text without a state (or without its closing '/') leads to no folder: its
// rows' files are gone. The states are taken by value: the walk changes them
// as applying would.
std::vector<std::optional<ApplyProblem>> forecastApply(const FileListModel& list, FolderStates folders);

// The text shown for a problem, in the program's language.
Text applyProblemText(ApplyProblem problem);

// Stores the forecast in the rows (FileRow::applyProblem) with one change
// signal, and gives the number of rows that would fail.
int markApplyProblems(FileListModel& list, FolderStates folders);

// The same after reading each folder of the rows to apply afresh.
int markApplyProblems(FileListModel& list);

}  // namespace kelmora
