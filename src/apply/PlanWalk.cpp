#include "apply/PlanWalk.h"

#include "apply/NameBits.h"

namespace kelmora {
namespace {
// How many steps the sifting goes through between two pauses.
constexpr size_t kStepsPerPause = 4096;
}  // namespace

// Only a name that is one step's new name and another's present name can
// ever be asked for. Mostly there is none (a prefix added, names put back),
// so the plan's names are first sifted through their hash bits, and the
// walk then keeps and looks up only the names that may be both. The sifting
// is done for every step before the walk: between two renames the names
// placed have left the caches.
// bench_window, 300,000 files: without the sifting 开 始 took 2,138 ms, not 1,804, and a preview's marks 685 ms, not
// 398.
bool PlanWalk::sift() {
    const size_t steps = plan_.steps.size();
    const auto stoppedAt = [this](size_t s) { return s % kStepsPerPause == kStepsPerPause - 1 && !runner_.pause(); };
    sifted_.assign(steps, 0);
    NameBits newNames(steps);
    NameBits presentNames(steps);
    for (size_t s = 0; s < steps; ++s) {
        if (stoppedAt(s)) return false;
        const PlanStep& step = plan_.steps[s];
        if (step.problem) continue;
        newNames.add(step.to.bytes());
        presentNames.add(step.from.bytes());
    }
    for (size_t s = 0; s < steps; ++s) {
        if (stoppedAt(s)) return false;
        const PlanStep& step = plan_.steps[s];
        if (step.problem) continue;
        sifted_[s] = quint8((newNames.mayHold(step.from.bytes()) ? kFromMayBePlaced : 0) |
                            (presentNames.mayHold(step.to.bytes()) ? kToMayBeAsked : 0));
    }
    return true;
}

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
    if (!state.reachable || ((sifted_[s] & kFromMayBePlaced) && placed.holds(state.identity, step.from.bytes())))
        return ApplyProblem::SourceMissing;
    std::optional<ApplyProblem> problem = runner_.rename(step);
    // A file left where it was has not taken another row's name.
    if (!problem && (sifted_[s] & kToMayBeAsked) && step.from != step.to) placed.add(state.identity, step.to.bytes());
    return problem;
}

void runPlan(const RenamePlan& plan, PlanRunner& runner) {
    PlanWalk walk(plan, runner);
    if (!walk.sift()) return;
    PlanWalk::Placed placed;
    for (size_t s = 0; s < plan.steps.size(); ++s)
        if (!runner.done(plan.steps[s], walk.step(s, placed))) return;
}

}  // namespace kelmora
