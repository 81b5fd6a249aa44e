#include "apply/Batch.h"

namespace kelmora {
namespace {
// The window handles its pending events at most this often during a batch,
// so the list is brought up to date no more often either.
constexpr qint64 kFlushMs = 100;
}  // namespace

Batch::Batch(FileListModel& list, UiPort& ui, qint64 total)
    : list_(list), ui_(ui), total_(total), wasBusy_(list.isBusy()) {
    list_.setBusy(true);
    sinceFlush_.start();
}

Batch::~Batch() {
    finish();
    list_.setBusy(wasBusy_);
}

void Batch::flush() {
    if (!pendingLog_.isEmpty()) {
        ui_.appendLog(pendingLog_);
        pendingLog_.truncate(0);  // keeps its storage for the next lines
    }
    list_.cellsChanged(ColCurrentName, ColStatus);
    sinceFlush_.restart();
}

bool Batch::rowDone() {
    ++done_;
    if (done_ >= total_) return false;
    // The window may repaint inside keepResponsive: let it show the rows done.
    if (sinceFlush_.elapsed() >= kFlushMs) flush();
    return ui_.keepResponsive(done_, total_);
}

void Batch::finish() {
    if (finished_) return;
    finished_ = true;
    flush();
    ui_.endLongCommand();
}

}  // namespace kelmora
