#include "apply/PlanWalk.h"

#include <algorithm>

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
// is done for every step before the walk: between two renames the bits
// have left the caches, and a test per name during the walk costs more
// than the rest of the walk's own work. A plan of 300,000 steps takes tens
// of milliseconds.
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
        newNames.add(plan_.to(step));
        presentNames.add(plan_.from(step));
    }
    for (size_t s = 0; s < steps; ++s) {
        if (stoppedAt(s)) return false;
        const PlanStep& step = plan_.steps[s];
        if (step.problem) continue;
        sifted_[s] = quint8((newNames.mayHold(plan_.from(step)) ? kFromMayBePlaced : 0) |
                            (presentNames.mayHold(plan_.to(step)) ? kToMayBeAsked : 0));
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
    if (!state.reachable || placed.holdsFromOf(state.identity, s)) return ApplyProblem::SourceMissing;
    std::optional<ApplyProblem> problem = runner_.rename(step);
    // A file left where it was has not taken another row's name.
    if (!problem && plan_.from(step) != plan_.to(step)) placed.add(state.identity, s);
    return problem;
}

bool PlanWalk::Placed::holdsFromOf(int identity, size_t step) const {
    if (!(walk_.sifted_[step] & kFromMayBePlaced)) return false;
    const QByteArrayView name = walk_.plan_.from(walk_.plan_.steps[step]);
    const size_t key = qHash(name, size_t(identity));
    const auto first = byHash_.constFind(key);
    if (first == byHash_.cend()) return false;
    if (is(*first, identity, name)) return true;
    const auto [begin, end] = std::as_const(sameHash_).equal_range(key);
    return std::any_of(begin, end, [&](size_t s) { return is(s, identity, name); });
}

// A later step that takes a name again holds it now and replaces the entry.
void PlanWalk::Placed::add(int identity, size_t step) {
    if (!(walk_.sifted_[step] & kToMayBeAsked)) return;
    const QByteArrayView name = walk_.plan_.to(walk_.plan_.steps[step]);
    const size_t key = qHash(name, size_t(identity));
    const auto first = byHash_.find(key);
    if (first == byHash_.end() || is(*first, identity, name))
        byHash_.insert(key, step);
    else
        sameHash_.insert(key, step);
}

bool PlanWalk::Placed::is(size_t step, int identity, QByteArrayView name) const {
    const PlanStep& s = walk_.plan_.steps[step];
    return walk_.plan_.to(s) == name && walk_.folders_[size_t(s.folder)]->identity == identity;
}

void runPlan(const RenamePlan& plan, PlanRunner& runner) {
    PlanWalk walk(plan, runner);
    if (!walk.sift()) return;
    PlanWalk::Placed placed(walk);
    for (size_t s = 0; s < plan.steps.size(); ++s)
        if (!runner.done(plan.steps[s], walk.step(s, placed))) return;
}

}  // namespace kelmora
