#include "filelist/LoadWorker.h"

#include "filelist/Load.h"
#include "text/ControlPictures.h"

namespace kelmora::load {
namespace {

// A call under way this long is named in the progress display.
constexpr auto kLongWait = std::chrono::seconds(1);

}  // namespace

void WorkerLink::calling(QByteArrayView folder, QByteArrayView name, Clock::time_point since) {
    marked_ = since;
    std::lock_guard<std::mutex> lock(mutex_);
    path_.assign(folder.data(), size_t(folder.size()));
    path_.append(name.data(), size_t(name.size()));
    since_ = since;
}

void WorkerLink::tellWaiting(UiPort& ui) {
    QByteArray path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!finished_ && Clock::now() - since_ >= kLongWait) path = QByteArray(path_.data(), qsizetype(path_.size()));
    }
    if (path.isEmpty()) {
        if (waiting_) ui.showWaiting(Text());
        waiting_ = false;
        return;
    }
    if (waiting_ && path == waitedOn_) return;
    waiting_ = true;
    waitedOn_ = path;
    Text text = lit("正在等待：");
    AppendShown(text, pathText(path));
    ui.showWaiting(text);
}

}  // namespace kelmora::load
