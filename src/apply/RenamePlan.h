#pragma once
// What a renaming command does with the rows, decided once: the rows that
// take part, in list order, each with its folder, its present name and its
// new name as the file system holds them. The forecast walks a plan against
// the folders as they are (a dry run that marks the rows that would fail);
// a batch walks the same plan and renames. Both go through runPlan, so what
// decides the outcome of a row is written once; they differ only in how a
// single rename is answered.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "filelist/ApplyProblem.h"
#include "filelist/DiskName.h"
#include "filelist/FileListModel.h"

namespace kelmora {

// A folder of the plan's rows.
struct PlanFolder {
    Text text;  // column 5 of its rows
    // Its path as the file system takes it, ending in '/'; nothing when the
    // text names no folder (no closing '/', no file system form).
    std::optional<FileName> path;
    // The folder a load met at that path; nothing for rows no load made.
    std::optional<FolderId> loaded;
};

struct PlanStep {
    int row = 0;
    int folder = 0;  // index in RenamePlan::folders
    // The file's present name in its folder and the name it is to have, as
    // the file system holds them. Empty when not known.
    FileName from;
    FileName to;
    // A failure decided from the row alone (no new name, a name that cannot
    // be a file's): no folder is asked.
    std::optional<ApplyProblem> problem;
};

struct RenamePlan {
    std::vector<PlanFolder> folders;
    std::vector<PlanStep> steps;
};

// The rows the apply acts on: every checked row.
inline bool takesPartInApply(const FileRow& row) { return row.checked; }

// Apply: each checked row from column 0 to column 1 (extension kept). A row
// without a new name stays as it is and counts as failed.
RenamePlan planApply(const FileListModel& list);
// Makes the apply's plan a slice of rows at a time, so that the window can
// handle its events between slices. The list must not change until the plan
// is taken: start again with a new planner when it does.
class ApplyPlanner {
public:
    explicit ApplyPlanner(const FileListModel& list);
    ~ApplyPlanner();
    ApplyPlanner(const ApplyPlanner&) = delete;
    ApplyPlanner& operator=(const ApplyPlanner&) = delete;
    // Plans up to `rows` more rows; true once every row is planned.
    bool advance(int rows);
    // The plan, once advance has said so.
    RenamePlan take();

private:
    struct State;
    std::unique_ptr<State> state_;
};
// Restore: every row back to its name as loaded (column 4).
RenamePlan planRestore(const FileListModel& list);
// Extension change: each checked row to column 0 followed by `extension`.
RenamePlan planExtension(const FileListModel& list, const Text& extension);

// What a walk knows of one folder of the plan.
struct PlanFolderState {
    bool reachable = false;  // false: its rows' files are not there
    bool changed = false;    // not the folder loaded: its rows fail
    int identity = -1;       // the same number for every text of one folder
};

// The part of a walk that differs between the forecast and a batch.
class PlanRunner {
public:
    virtual ~PlanRunner() = default;
    // Asked once for each folder of the plan, when a step first needs it;
    // by a batch in lanes, for several folders at once on threads of its own.
    virtual PlanFolderState folder(int index) = 0;
    // Renames (or would rename) one step's file: nothing on success.
    virtual std::optional<ApplyProblem> rename(const PlanStep& step) = 0;
    // The outcome of a step; false ends the walk here.
    virtual bool done(const PlanStep& step, std::optional<ApplyProblem> problem) = 0;
    // Called now and then while the walk is prepared, before its first
    // step; false ends the walk there.
    virtual bool pause() { return true; }
    // A walk on several threads (see BackgroundRenames) calls this before
    // its first rename when it renames in more than one folder: from then
    // on rename is called for steps of different folders at once, those of
    // one folder still one after the other.
    virtual void renamesOverlap() {}
    // A step that such a walk, once stopped, never began, though it had
    // outcomes for later steps; told in plan order among the done calls.
    virtual void notBegun(const PlanStep& /*step*/) {}
};

// Walks the plan in order. A step fails without a rename when the plan
// decided so, when its folder is unreachable or no longer the one loaded,
// and when its present name is one an earlier step renamed a file to: that
// is the earlier row's file now, its own was moved away behind our back.
void runPlan(const RenamePlan& plan, PlanRunner& runner);

}  // namespace kelmora
