#pragma once
// Which checked rows would fail if the new names were applied now, and why:
// the apply's plan walked against the folders as they are, a dry run of what
// applying does (runPlan). As applying, it goes in list order: a row whose
// target is held by a file fails even when a later row would move that file
// away, and the first of two rows with the same target wins.
#include <optional>
#include <vector>

#include "apply/FolderState.h"
#include "apply/RenamePlan.h"
#include "filelist/FileListModel.h"

namespace kelmora {

// The dry run of a plan: one outcome per step (nothing for a step that would
// succeed), from the present states of its folders. A folder text without a
// state leads to no folder: its rows' files are gone. Each step sees its
// folder as the renames of the steps before it would leave it; the names
// given are not changed (nor copied) for that.
std::vector<std::optional<ApplyProblem>> forecastPlan(const RenamePlan& plan, FolderStates folders);

// A row that would fail, and why.
struct RowProblem {
    int row;
    ApplyProblem problem;
};

// The rows of a plan's steps that would fail, from its forecast (one
// outcome per step), in step order.
std::vector<RowProblem> rowProblems(const RenamePlan& plan, const std::vector<std::optional<ApplyProblem>>& forecast);

// Stores the problems of a forecast of the list as it is now in the rows
// (FileRow::applyProblem; every other row is cleared) with one change
// signal, and gives the number of rows whose new name would fail. (A
// checked row without a new name is marked too, as it fails, but has no name
// to draw in red and is not counted here.)
int storeApplyProblems(FileListModel& list, const std::vector<RowProblem>& problems);

}  // namespace kelmora
