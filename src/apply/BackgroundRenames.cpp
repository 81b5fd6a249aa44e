#include "apply/BackgroundRenames.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "apply/PlanWalk.h"
#include "filelist/RunAside.h"

namespace kelmora {
namespace {

// Folders renamed in at once, at most: each rename waits on the server, not
// on the processor.
constexpr size_t kLanes = 16;

// A plan walked in lanes: the steps of one folder, however its path is
// spelt, one after the other on one thread, up to kLanes folders at once.
// The outcomes wait, by step, for the calling thread.
class Lanes : private PlanRunner {
public:
    struct Outcome {
        bool made = false;  // false: the step was not begun (yet)
        std::optional<ApplyProblem> problem;
    };

    Lanes(const RenamePlan& plan, PlanRunner& runner)
        : plan_(plan), runner_(runner), walk_(plan, *this), outcomes_(plan.steps.size()) {}

    // The whole walk, on a thread of its own; no step begins once stopped.
    void walk(const std::atomic<bool>& stop) {
        stop_ = &stop;
        std::vector<std::vector<size_t>> lanes;
        if (walk_.sift()) lanes = makeLanes();
        std::atomic<size_t> next{0};
        const auto work = [&] {
            for (size_t lane = next++; lane < lanes.size(); lane = next++) walkLane(lanes[lane]);
        };
        std::vector<std::thread> threads;
        for (size_t t = 1; t < std::min(kLanes, lanes.size()); ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
    }

    // How many steps from `next` on have their outcome, one after the other.
    size_t ready(size_t next) {
        const std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        while (next + n < outcomes_.size() && outcomes_[next + n].made) ++n;
        return n;
    }
    // A step's outcome, once ready() counted it or the walk is over.
    const Outcome& outcome(size_t step) const { return outcomes_[step]; }

private:
    // The walk's side of the batch's runner: its folders and renames.
    PlanFolderState folder(int index) override { return runner_.folder(index); }
    std::optional<ApplyProblem> rename(const PlanStep& step) override { return runner_.rename(step); }
    bool done(const PlanStep&, std::optional<ApplyProblem>) override { return true; }  // outcomes go by ready()
    bool pause() override { return !*stop_; }

    // The steps in lanes, in the order of their first steps: one for each
    // folder identity, and one for each folder of the plan whose steps
    // rename nothing (not reached, no longer the one loaded, or asked for by
    // no step). The folders are asked for first, up to kLanes at once (on a
    // share each costs round trips), taken in the order steps first need
    // them; no lane once stopped. Tells the runner when renames will
    // overlap.
    std::vector<std::vector<size_t>> makeLanes() {
        std::vector<int> needed;
        std::vector<bool> seen(plan_.folders.size());
        for (const PlanStep& step : plan_.steps) {
            if (step.problem || seen[size_t(step.folder)]) continue;
            seen[size_t(step.folder)] = true;
            needed.push_back(step.folder);
        }
        std::atomic<size_t> next{0};
        const auto open = [&] {
            for (size_t i = next++; i < needed.size() && !*stop_; i = next++) walk_.folder(needed[i]);
        };
        std::vector<std::thread> threads;
        for (size_t t = 1; t < std::min(kLanes, needed.size()); ++t) threads.emplace_back(open);
        open();
        for (std::thread& t : threads) t.join();
        if (*stop_) return {};
        std::vector<std::vector<size_t>> lanes;
        std::vector<int> laneOfFolder(plan_.folders.size(), -1);
        std::map<int, int> laneOfIdentity;
        for (size_t s = 0; s < plan_.steps.size(); ++s) {
            const int folder = plan_.steps[s].folder;
            int& lane = laneOfFolder[size_t(folder)];
            if (lane < 0) {
                const std::optional<PlanFolderState>& state = walk_.known(folder);
                const int fresh = int(lanes.size());
                lane = state && state->reachable && !state->changed
                           ? laneOfIdentity.try_emplace(state->identity, fresh).first->second
                           : fresh;
                if (lane == fresh) lanes.emplace_back();
            }
            lanes[size_t(lane)].push_back(s);
        }
        if (laneOfIdentity.size() > 1) runner_.renamesOverlap();
        return lanes;
    }

    void walkLane(const std::vector<size_t>& steps) {
        PlanWalk::Placed placed;
        for (size_t s : steps) {
            if (*stop_) return;
            const std::optional<ApplyProblem> problem = walk_.step(s, placed);
            const std::lock_guard<std::mutex> lock(mutex_);
            outcomes_[s] = {true, problem};
        }
    }

    const RenamePlan& plan_;
    PlanRunner& runner_;
    PlanWalk walk_;
    const std::atomic<bool>* stop_ = nullptr;  // the walk's, once begun
    std::mutex mutex_;
    std::vector<Outcome> outcomes_;  // by step, guarded by mutex_
};

}  // namespace

void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive) {
    Lanes lanes(plan, renames);
    size_t next = 0;  // the first step not handed on
    bool handedAll = true;
    runAside(
        keepResponsive, [&](const std::atomic<bool>& stop) { lanes.walk(stop); },
        [&] {
            for (size_t n = lanes.ready(next); n > 0; --n, ++next)
                if (!renames.done(plan.steps[next], lanes.outcome(next).problem)) handedAll = false;
            return handedAll;
        });
    // Stopped, a lane may have renamed beyond a step that another never
    // began: those outcomes are handed on too, in plan order, and the steps
    // between told as not begun.
    size_t last = plan.steps.size();
    while (last > next && !lanes.outcome(last - 1).made) --last;
    for (; next < last; ++next) {
        if (lanes.outcome(next).made)
            renames.done(plan.steps[next], lanes.outcome(next).problem);
        else
            renames.notBegun(plan.steps[next]);
    }
}

}  // namespace kelmora
