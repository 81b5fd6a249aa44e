#pragma once
// What a load's worker (a thread of its own, run by runAside) hands to the
// window's thread: the items it found, in slices, in the order found, and
// the call to the file system it makes now, so that the window can say
// what a call that does not return waits on. The window's thread makes the
// rows from the items; the worker never touches the list or a widget.
#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace kelmora::load {

// The call the worker makes now.
class CallWatch {
public:
    using Clock = std::chrono::steady_clock;

    // The worker's side. The call about to be made waits on `folder` +
    // `name` (the file system's bytes; no name: the folder itself), since
    // `since`; it counts as under way until the next one or ended().
    void calling(QByteArrayView folder, QByteArrayView name = {}, Clock::time_point since = Clock::now());
    void ended();

    // The window's side: what a call under way for a second or more waits
    // on, as the progress display says it ("正在等待：" and the path); empty
    // when none does.
    Text waitingOn();

protected:
    std::mutex mutex_;
    Clock::time_point marked_;  // the worker's own: when its last call began

private:
    // The call under way (none when empty), guarded by mutex_.
    std::string path_;
    Clock::time_point since_;
};

template <class Item>
class Handoff : public CallWatch {
public:
    // A slice goes over once it holds this many items, or at the first call
    // that begins this long after the last slice went.
    static constexpr size_t kSliceItems = 2048;
    static constexpr auto kSliceTime = std::chrono::milliseconds(20);

    Handoff() { slice_.reserve(kSliceItems); }

    // The worker's side: one item, in order.
    void put(Item item) {
        slice_.push_back(std::move(item));
        if (slice_.size() >= kSliceItems || marked_ - handed_ >= kSliceTime) handOver();
    }
    // The worker's side, at its end: hands over what is left.
    void finish() {
        handOver();
        ended();
    }

    // The window's side: the slices handed over so far, in order.
    std::deque<std::vector<Item>> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(ready_, {});
    }

private:
    void handOver() {
        handed_ = marked_;
        if (slice_.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.push_back(std::move(slice_));
        }
        slice_ = std::vector<Item>();
        slice_.reserve(kSliceItems);
    }

    std::vector<Item> slice_;  // the worker's own: items not handed over yet
    Clock::time_point handed_ = Clock::now();
    std::deque<std::vector<Item>> ready_;  // guarded by mutex_
};

}  // namespace kelmora::load
