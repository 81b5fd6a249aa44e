#pragma once
// A cancel that comes while a given rename of a batch is under way, the
// same in every run although the renames run on a thread of their own: the
// rename is held until the batch has heard the cancel, then made. So the
// batch renames exactly `before` + 1 files.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "RecordingUi.h"
#include "apply/RenameFile.h"

namespace kelmora::test {

class CancelAtRename : public RenameSystem {
public:
    explicit CancelAtRename(int before) : before_(before) {}

    int renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned int flags) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (calls_++ == before_) {
            cancelled_ = true;
            heard_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        }
        lock.unlock();
        return RenameSystem::renameat2(oldDirFd, oldName, newDirFd, newName, flags);
    }

    // What the window answers: false once the cancel has come. The held
    // rename goes on when the batch asks again, by then no longer
    // beginning new renames.
    bool answer() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!cancelled_) return true;
        if (++asked_ >= 2) {
            released_ = true;
            heard_.notify_all();
        }
        return false;
    }

private:
    const int before_;
    std::mutex mutex_;
    std::condition_variable heard_;
    int calls_ = 0;
    int asked_ = 0;
    bool cancelled_ = false;
    bool released_ = false;
};

// A recording window whose cancel comes from a CancelAtRename.
class CancellingUi : public RecordingUi {
public:
    CancelAtRename* cancel = nullptr;
    bool keepResponsive(qint64 done, qint64 total) override {
        RecordingUi::keepResponsive(done, total);
        return cancel->answer();
    }
    bool keepWaiting(qint64 done, qint64 total, const Text& waitingOn) override {
        RecordingUi::keepWaiting(done, total, waitingOn);
        return cancel->answer();
    }
};

}  // namespace kelmora::test
