#pragma once
// What the three renaming commands share while they walk the list: the list
// is marked busy so that no other command deletes or reorders rows under
// them, the window is kept painted and can cancel, and cell changes and log
// lines reach the window in a few bulk updates rather than one per row.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <initializer_list>

#include "apply/RenameFile.h"
#include "apply/RowPath.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

class Batch {
public:
    // total: the rows the command means to process, for the progress shown.
    Batch(FileListModel& list, UiPort& ui, qint64 total);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Queues the pieces of a text for the log panel.
    void log(std::initializer_list<QByteArrayView> pieces) {
        for (QByteArrayView piece : pieces) pendingLog_.append(piece);
    }
    // Called after each processed row. False when the batch must stop here:
    // the user cancelled, or this was the last row to do.
    bool rowDone();
    qint64 done() const { return done_; }

    // Renames row's file from from to to, never replacing a file, and gives
    // the rename's error (0 on success); on success the caller sets the row's
    // cells so that its present path is to. A path this batch has already
    // renamed a file to holds that row's file: a later row whose present path
    // it is has lost its own file (moved away behind the program's back) and
    // must not take the other row's, so its rename fails with ENOENT.
    int rename(int row, const QByteArray& from, const QByteArray& to, const RenameSystem& sys);
    // Shows every change made: announces the cells and writes queued log
    // lines, then takes the progress display down.
    void finish();

private:
    void flush();

    FileListModel& list_;
    UiPort& ui_;
    qint64 total_;
    qint64 done_ = 0;
    bool wasBusy_;
    bool finished_ = false;
    Text pendingLog_;
    QElapsedTimer sinceFlush_;
    // The rows renamed so far, by a 64-bit hash of the path they renamed to;
    // a hit is confirmed against the row's present path. (Of two paths with
    // one hash only the later is kept: such a rare pair can let the check
    // pass, never make it fail a row wrongly.)
    QHash<size_t, int> placed_;
    PathComposer placedPaths_;
};

}  // namespace kelmora
