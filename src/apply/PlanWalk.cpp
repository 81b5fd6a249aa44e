#include "apply/PlanWalk.h"

namespace kelmora {

const PlanFolderState& PlanWalk::folder(int index) {
    std::optional<PlanFolderState>& folder = folders_[size_t(index)];
    if (!folder) folder = runner_.folder(index);
    return *folder;
}

std::optional<ApplyProblem> PlanWalk::step(size_t s, Placed& placed) {
    const PlanStep& step = plan_.steps[s];
    if (step.problem) return step.problem;
    const PlanFolderState& state = folder(step.folder);
    if (state.reachable && state.changed) return ApplyProblem::FolderChanged;
    // The file is not there: its folder cannot be reached, or its name is
    // an earlier row's file now (this row's own file was moved away behind
    // our back).
    if (!state.reachable || placed.holds(state.identity, step.from.bytes())) return ApplyProblem::SourceMissing;
    std::optional<ApplyProblem> problem = runner_.rename(step);
    // A file left where it was has not taken another row's name.
    if (!problem && step.from.bytes() != step.to.bytes()) placed.add(state.identity, step.to.bytes());
    return problem;
}

void runPlan(const RenamePlan& plan, PlanRunner& runner) {
    PlanWalk walk(plan, runner);
    PlanWalk::Placed placed;
    for (size_t s = 0; s < plan.steps.size(); ++s)
        if (!runner.done(plan.steps[s], walk.step(s, placed))) return;
}

}  // namespace kelmora
