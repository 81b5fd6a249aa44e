#include "filelist/LookAhead.h"

#include <algorithm>
#include <utility>

namespace kelmora {
namespace {

// A look that takes this long went beyond memory: to a disk or a server.
constexpr auto kSlowLook = std::chrono::microseconds(100);
// Threads start after this many slow looks in a row, so that looks slowed
// now and then by the scheduler or a page fault do not start them on a
// local file system.
constexpr int kSlowLooksToOverlap = 8;

constexpr size_t kNone = ~size_t(0);

}  // namespace

bool LookAhead::provesSlow(std::chrono::steady_clock::duration elapsed, int& slowSoFar) {
    slowSoFar = elapsed >= kSlowLook ? slowSoFar + 1 : 0;
    return slowSoFar >= kSlowLooksToOverlap;
}

LookAhead::LookAhead(size_t count, std::function<void(size_t)> look, bool overlapNow)
    : count_(count), look_(std::move(look)), ready_(new std::atomic<bool>[count]), waitingFor_(kNone) {
    for (size_t i = 0; i < count; ++i) ready_[i].store(false, std::memory_order_relaxed);
    if (overlapNow) start(0);
}

LookAhead::~LookAhead() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
}

void LookAhead::wait(size_t i) {
    if (i >= count_) return;
    if (threads_.empty()) {
        // Looked at here, and timed: slow looks start the threads for the
        // entries after this one.
        const auto begin = std::chrono::steady_clock::now();
        look_(i);
        ready_[i].store(true);
        if (provesSlow(std::chrono::steady_clock::now() - begin, slowLooks_)) start(i + 1);
        return;
    }
    if (ready_[i].load()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    waitingFor_.store(i);
    done_.wait(lock, [&] { return ready_[i].load(); });
    waitingFor_.store(kNone);
}

void LookAhead::start(size_t from) {
    if (from >= count_) return;
    next_.store(from);
    const size_t threads = std::min(kInFlight, count_ - from);
    threads_.reserve(threads);
    for (size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
}

void LookAhead::work() {
    while (!stop_.load(std::memory_order_relaxed)) {
        const size_t i = next_.fetch_add(1);
        if (i >= count_) return;
        look_(i);
        // Seen by a waiter that checks after saying what it waits for, or
        // told: the two sides store first and then load.
        ready_[i].store(true);
        if (waitingFor_.load() == i) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

}  // namespace kelmora
