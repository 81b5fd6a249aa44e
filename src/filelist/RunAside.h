#pragma once
// Work that may wait on the disk or a share run on a thread of its own
// while the window keeps answering: loads, making a plan and writing it to
// the journal, a batch's renames, the forecast of the list's marks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Marks the list busy while a command lets the window in, so that no other
// command changes its rows meanwhile; at the end the list is free again and
// the command's progress display taken down.
class BusyList {
public:
    BusyList(FileListModel& list, UiPort& ui) : list_(list), ui_(ui), wasBusy_(list.isBusy()) { list_.setBusy(true); }
    ~BusyList() {
        list_.setBusy(wasBusy_);
        ui_.endLongCommand();
    }
    BusyList(const BusyList&) = delete;
    BusyList& operator=(const BusyList&) = delete;

private:
    FileListModel& list_;
    UiPort& ui_;
    bool wasBusy_;
};

// Work running on a thread of its own from construction on. The thread that
// made it may ask it to stop (it then begins nothing new) and wait for its
// end; destroyed, it stops the work and waits for it.
class WorkAside {
public:
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    explicit WorkAside(Work work);
    ~WorkAside();
    WorkAside(const WorkAside&) = delete;
    WorkAside& operator=(const WorkAside&) = delete;

    void stop() { stop_ = true; }
    bool stopped() const { return stop_; }
    // Waits at most `time` for the work's end: true once it has ended.
    bool waitEnded(std::chrono::milliseconds time);

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;  // guarded by mutex_
    std::thread thread_;
};

// Runs `work` on a thread of its own and returns when it has ended. The
// calling thread meanwhile calls `drain` (to take what the work has done so
// far) and `keepResponsive`, at once and then about every 20 ms, and
// `drain` once more at the end. When either gives false, `stop` is set for
// the work, which then begins nothing new. False when keepResponsive gave
// false (the user cancelled). The work must not touch the window; it may
// read the list while the list is busy, since nothing changes it then.
bool runAside(const std::function<bool()>& keepResponsive, const WorkAside::Work& work,
              const std::function<bool()>& drain = {});

}  // namespace kelmora
