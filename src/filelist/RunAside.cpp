#include "filelist/RunAside.h"

namespace kelmora {

WorkAside::WorkAside(Work work)
    : thread_([this, work = std::move(work)] {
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
