#include "apply/BackgroundRenames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRandomGenerator>
#include <algorithm>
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

// A lookup that takes this long went beyond memory.
constexpr auto kSlowLookup = std::chrono::microseconds(100);
constexpr int kProbes = 4;
// How long the calling thread waits for an outcome before it lets the
// window handle its events.
constexpr auto kPoll = std::chrono::milliseconds(20);

// The worker's side: folder and rename calls go to the batch's runner; the
// outcomes wait in a queue for the calling thread.
class Relay : public PlanRunner {
public:
    explicit Relay(PlanRunner& inner) : inner_(inner) {}

    PlanFolderState folder(int index) override { return inner_.folder(index); }
    std::optional<ApplyProblem> rename(const PlanStep& step) override { return inner_.rename(step); }
    bool done(const PlanStep& step, std::optional<ApplyProblem> problem) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcomes_.emplace_back(&step, problem);
        }
        arrived_.notify_one();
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
        arrived_.wait_for(lock, kPoll, [&] { return !outcomes_.empty() || finished_; });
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

bool renamesLookSlow(const RenamePlan& plan) {
    const auto first = std::find_if(plan.steps.begin(), plan.steps.end(), [&](const PlanStep& s) {
        return !s.problem && plan.folders[size_t(s.folder)].path;
    });
    if (first == plan.steps.end()) return false;
    const int fd = open(plan.folders[size_t(first->folder)].path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Names no one has: whatever the kernel keeps of the folder, each
    // lookup goes to the file system.
    std::vector<std::chrono::steady_clock::duration> took;
    for (int i = 0; i < kProbes; ++i) {
        const QByteArray name = ".kelmora-probe-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const auto begin = std::chrono::steady_clock::now();
        struct stat info;
        fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW);
        took.push_back(std::chrono::steady_clock::now() - begin);
    }
    close(fd);
    std::sort(took.begin(), took.end());
    return took[kProbes / 2] >= kSlowLookup;
}

void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive) {
    Relay relay(renames);
    std::thread worker([&] {
        runPlan(plan, relay);
        relay.finished();
    });
    std::vector<std::pair<const PlanStep*, std::optional<ApplyProblem>>> outcomes;
    bool stopping = false;
    while (!relay.take(outcomes)) {
        for (const auto& [step, problem] : outcomes)
            if (!renames.done(*step, problem)) stopping = true;
        // Also once stopping: a rename under way may still wait long.
        if (!keepResponsive()) stopping = true;
        if (stopping) relay.stop();
    }
    worker.join();
}

}  // namespace kelmora
