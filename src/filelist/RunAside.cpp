#include "filelist/RunAside.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelmora {

bool runAside(UiPort& ui, const std::function<void(const std::atomic<bool>& stop)>& work) {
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
    for (;;) {
        if (!ui.keepResponsive(0, 0)) {
            cancelled = true;
            stop = true;
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) break;
    }
    worker.join();
    return !cancelled;
}

}  // namespace kelmora
