#pragma once
// A load's calls to the file system on a thread of their own, so that a
// share that stops answering (a server asleep, a network gone) holds up
// that thread and never the window. The worker hands what it found over in
// slices, in the order found; the window's thread makes the rows from them
// and keeps the window answering while it waits for the next slice, also
// while one call waits for minutes. Asked to stop, the worker stops once
// the call under way returns. It never touches the list or a widget.
//
// The thread starts with the object and is waited for when it goes.
#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace kelmora::load {

// What the two threads share beyond the items: whether to stop, whether the
// worker is done, and the call it makes now.
class WorkerLink {
public:
    using Clock = std::chrono::steady_clock;

    // The worker's side. The call about to be made waits on `folder` +
    // `name` (the file system's bytes; no name: the folder itself), since
    // `since`; it counts as under way until the next one or the end.
    void calling(QByteArrayView folder, QByteArrayView name = {}, Clock::time_point since = Clock::now());
    bool stopAsked() const { return stop_.load(std::memory_order_relaxed); }

    // The window's side: the worker stops after the call under way.
    void stop() { stop_.store(true, std::memory_order_relaxed); }
    // What a call under way for a second or more waits on, as the progress
    // display says it ("正在等待：" and the path); empty when none does.
    Text waitingOn();

protected:
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool finished_ = false;     // guarded by mutex_
    Clock::time_point marked_;  // the worker's own: the time of its last call

private:
    std::atomic<bool> stop_{false};
    // The call under way, guarded by mutex_.
    std::string path_;
    Clock::time_point since_;
};

template <class Item>
class Worker : public WorkerLink {
public:
    // A slice goes over once it holds this many items, or once this long
    // has passed since the last one went.
    static constexpr size_t kSliceItems = 2048;
    static constexpr auto kSliceTime = std::chrono::milliseconds(20);
    // How long the window's thread waits for a slice before it lets the
    // window handle its events.
    static constexpr auto kPoll = std::chrono::milliseconds(20);

    explicit Worker(std::function<void(Worker&)> work)
        : thread_([this, w = std::move(work)] {
              slice_.reserve(kSliceItems);
              w(*this);
              handOver(true);
          }) {}
    ~Worker() {
        stop();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The worker's side: one item, in order.
    void put(Item item) {
        slice_.push_back(std::move(item));
        if (slice_.size() >= kSliceItems || marked_ - handed_ >= kSliceTime) handOver(false);
    }

    // The window's side: waits a little for a slice and gives it (nothing
    // when the worker waits on the file system: the window's thread then
    // calls keepWaiting); false once the worker has ended and every slice
    // was taken.
    bool take(std::vector<Item>& out) {
        out.clear();
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, kPoll, [&] { return !ready_.empty() || finished_; });
        if (!ready_.empty()) {
            out = std::move(ready_.front());
            ready_.pop_front();
        }
        return !finished_ || !out.empty();
    }

private:
    void handOver(bool last) {
        handed_ = marked_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!slice_.empty()) ready_.push_back(std::move(slice_));
            finished_ = last;
        }
        arrived_.notify_one();
        slice_ = std::vector<Item>();
        if (!last) slice_.reserve(kSliceItems);
    }

    std::vector<Item> slice_;  // the worker's own: items not handed over yet
    Clock::time_point handed_ = Clock::now();
    std::deque<std::vector<Item>> ready_;  // guarded by mutex_
    std::thread thread_;                   // last: starts once the rest is made
};

}  // namespace kelmora::load
