#include "apply/NameWarmer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "filelist/LookAhead.h"

namespace kelmora {

NameWarmer::NameWarmer(size_t folders, std::vector<Step> steps) : steps_(std::move(steps)), fds_(folders, -1) {}

void NameWarmer::folderOpened(int folder, int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    fds_[size_t(folder)] = fd;
}

void NameWarmer::reached(size_t step) {
    current_ = step;
    if (threads_.empty() || step < limit_) return;
    // A burst: the present names of the next steps, looked up all at once
    // while no rename holds their folder (lookups of names the kernel does
    // not know yet wait for that), the renames waiting meanwhile.
    std::unique_lock<std::mutex> lock(mutex_);
    next_ = step;
    limit_ = std::min(step + kAhead, steps_.size());
    pending_ = limit_ - next_;
    moved_.notify_all();
    burstDone_.wait(lock, [&] { return pending_ == 0; });
}

void NameWarmer::renameTook(std::chrono::steady_clock::duration elapsed) {
    if (!threads_.empty() || stopping_ || !LookAhead::provesSlow(elapsed, slowRenames_)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        limit_ = current_ + 1;  // the next step starts a burst
        next_ = limit_;
    }
    threads_.reserve(kThreads);
    for (size_t t = 0; t < kThreads; ++t) threads_.emplace_back([this] { work(); });
}

void NameWarmer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    moved_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void NameWarmer::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (next_ >= limit_) {
            moved_.wait(lock);
            continue;
        }
        const Step& step = steps_[next_++];
        const int fd = step.folder < 0 ? -1 : fds_[size_t(step.folder)];
        if (fd >= 0) {
            const char* name = step.name->c_str();
            lock.unlock();
            struct stat info;
            fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW);
            lock.lock();
        }
        if (--pending_ == 0) burstDone_.notify_one();
    }
}

}  // namespace kelmora
