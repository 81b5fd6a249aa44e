/*
 * Records, under the mutex, which path the worker's current file system call waits on and since
 * when, so that the window's thread can name a call running a second or longer.
 */
#include "filelist/LoadWorker.h"

#include "filelist/Load.h"
#include "text/ControlPictures.h"

namespace kelmora::load {
namespace {

// A call under way this long is named in the progress display.
constexpr auto kLongWait = std::chrono::seconds(1);

}  // namespace

void CallWatch::calling(QByteArrayView folder, QByteArrayView name, Clock::time_point since) {
    std::lock_guard<std::mutex> lock(mutex_);
    // marked_ is the worker's own copy, which Handoff reads without the lock; since_ is what the
    // window's thread reads.
    marked_ = since;
    path_.assign(folder.data(), size_t(folder.size()));
    path_.append(name.data(), size_t(name.size()));
    since_ = since;
}

void CallWatch::ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    path_.clear();
}

Text CallWatch::waitingOn() {
    QByteArray path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path_.empty() || Clock::now() - since_ < kLongWait) return Text();
        path = QByteArray(path_.data(), qsizetype(path_.size()));
    }
    Text text = lit("正在等待：");
    appendShown(text, pathText(path));
    return text;
}

}  // namespace kelmora::load
