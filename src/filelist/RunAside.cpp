#include "filelist/RunAside.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelmora {

bool runAside(const std::function<bool()>& keepResponsive,
              const std::function<void(const std::atomic<bool>& stop)>& work, const std::function<bool()>& drain) {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work(stop);
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    bool cancelled = false;
    for (bool last = false; !last;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            last = done;
        }
        if (drain && !drain()) stop = true;
        if (last) break;
        if (!keepResponsive()) {
            cancelled = true;
            stop = true;
        }
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
    }
    worker.join();
    return !cancelled;
}

}  // namespace kelmora
