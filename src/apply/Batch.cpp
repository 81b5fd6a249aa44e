#include "apply/Batch.h"

#include <cerrno>

namespace kelmora {
namespace {
// The window handles its pending events at most this often during a batch,
// so the list is brought up to date no more often either.
constexpr qint64 kFlushMs = 100;
}  // namespace

Batch::Batch(FileListModel& list, UiPort& ui, qint64 total)
    : list_(list), ui_(ui), total_(total), wasBusy_(list.isBusy()) {
    list_.setBusy(true);
    placed_.reserve(qsizetype(total));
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

int Batch::rename(int row, const QByteArray& from, const QByteArray& to, const RenameSystem& sys) {
    if (const auto i = placed_.constFind(qHash(from)); i != placed_.cend()) {
        const auto& cells = list_.row(*i).cells;
        const QByteArray* there = placedPaths_.path(cells[ColFolder], cells[ColCurrentName], cells[ColExtension]);
        if (there && *there == from) return ENOENT;
    }
    const int error = renameNoReplace(from, to, sys);
    // A file left where it was has not taken another row's path.
    if (error == 0 && from != to) placed_.insert(qHash(to), row);
    return error;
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
