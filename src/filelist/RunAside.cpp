#include "filelist/RunAside.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelmora {
namespace {

// The work's thread, and every thread it starts (they inherit it), gives
// way to the window's thread for the processor. On a share a load or a
// batch runs dozens of threads that each wake every millisecond, and at the
// same priority their wake-ups kept the window from painting for 100-360 ms
// at a time on two processors (10,000 files over a mount that delays every
// request by 1 ms); they wait on the share, not on the processor, so they
// lose no time.
void giveWayToWindow() {
    constexpr int kLower = 10;
    const pid_t self = gettid();
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, id_t(self));
    if (errno == 0) setpriority(PRIO_PROCESS, id_t(self), std::min(now + kLower, 19));
}

}  // namespace

WorkAside::WorkAside(Work work)
    : thread_([this, work = std::move(work)] {
          giveWayToWindow();
          work(stop_);
          const std::lock_guard<std::mutex> lock(mutex_);
          done_ = true;
          ended_.notify_all();
      }) {}

WorkAside::~WorkAside() {
    stop_ = true;
    thread_.join();
}

bool WorkAside::waitEnded(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, time, [this] { return done_; });
}

bool runAside(const std::function<bool()>& keepResponsive, const WorkAside::Work& work,
              const std::function<bool()>& drain) {
    WorkAside aside(work);
    bool cancelled = false;
    for (bool last = false; !last;) {
        last = aside.waitEnded(std::chrono::milliseconds(0));
        if (drain && !drain()) aside.stop();
        if (last) break;
        if (!keepResponsive()) {
            cancelled = true;
            aside.stop();
        }
        aside.waitEnded(std::chrono::milliseconds(20));
    }
    return !cancelled;
}

}  // namespace kelmora
