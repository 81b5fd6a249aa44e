#include "apply/BackgroundRenames.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kelmora {
namespace {

// How often the calling thread comes for the outcomes and lets the window
// handle its events: the renames go on meanwhile, with no wake-up each.
constexpr auto kPoll = std::chrono::milliseconds(20);

// The worker's side: folder and rename calls go to the batch's runner; the
// outcomes wait in a queue for the calling thread.
class Relay : public PlanRunner {
public:
    explicit Relay(PlanRunner& inner) : inner_(inner) {}

    PlanFolderState folder(int index) override { return inner_.folder(index); }
    std::optional<ApplyProblem> rename(const PlanStep& step) override { return inner_.rename(step); }
    // The calling thread comes for the outcomes every kPoll: no wake-up per
    // rename.
    bool done(const PlanStep& step, std::optional<ApplyProblem> problem) override {
        std::lock_guard<std::mutex> lock(mutex_);
        outcomes_.emplace_back(&step, problem);
        return !stop_.load();
    }
    bool pause() override { return !stop_.load(); }

    void finished() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        arrived_.notify_one();
    }
    void stop() { stop_.store(true); }

    // Waits a little for outcomes; gives those there are, and whether the
    // walk has ended (no more will come).
    bool take(std::vector<std::pair<const PlanStep*, std::optional<ApplyProblem>>>& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, kPoll, [&] { return finished_; });
        out.assign(outcomes_.begin(), outcomes_.end());
        outcomes_.clear();
        return finished_ && out.empty();
    }

private:
    PlanRunner& inner_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::pair<const PlanStep*, std::optional<ApplyProblem>>> outcomes_;
    bool finished_ = false;
};

}  // namespace

void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive) {
    Relay relay(renames);
    std::thread worker([&] {
        runPlan(plan, relay);
        relay.finished();
    });
    std::vector<std::pair<const PlanStep*, std::optional<ApplyProblem>>> outcomes;
    while (!relay.take(outcomes)) {
        // A stop reaches the worker at once: no rename begins after it.
        for (const auto& [step, problem] : outcomes)
            if (!renames.done(*step, problem)) relay.stop();
        // Also once stopping: a rename under way may still wait long.
        if (!keepResponsive()) relay.stop();
    }
    worker.join();
}

}  // namespace kelmora
