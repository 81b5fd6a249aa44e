#pragma once
// What the three renaming commands share while they walk the list: the list
// is marked busy so that no other command deletes or reorders rows under
// them, the window is kept painted and can cancel, and cell changes and log
// lines reach the window in a few bulk updates rather than one per row.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <functional>
#include <initializer_list>

#include "apply/Journal.h"
#include "apply/RenameFile.h"
#include "apply/RenamePlan.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"
#include "text/ControlPictures.h"

namespace kelmora {

// How a batch went, for its closing lines.
struct BatchCount {
    qint64 done = 0;       // rows processed, renamed or failed
    qint64 failed = 0;     // of those, the rows that failed
    qint64 notDone = 0;    // rows the batch meant to process and never reached
    bool stopped = false;  // cancelled, or the window closed, before the last row
};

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
    // Queues a name for the log panel as the program shows names: every
    // character that draws nothing or reorders text as a mark (appendShown).
    void logShown(QByteArrayView name) { appendShown(pendingLog_, name); }
    // Called after each processed row. False when the batch must stop here:
    // the user cancelled, or this was the last row to do.
    bool rowDone();
    // Lets the window handle its events between two rows; false when the
    // user cancelled.
    bool keepResponsive();
    // The same while the batch waits on renames made elsewhere; says what a
    // rename has waited on for a while (see load::CallWatch::waitingOn).
    bool keepWaiting(const Text& waitingOn);
    qint64 done() const { return done_; }

    // Carries out a plan (see runPlan): opens each of its folders once, goes
    // on only in a folder that is still the one loaded there, and renames
    // relative to it, never replacing a file, so a path that changes during
    // the batch cannot lead a rename elsewhere. Tells `outcome` of every step
    // (true when renamed); the caller then sets the row's cells and status.
    // Stops early when the user cancels.
    // With a record, its outcomes are recorded as the steps go, and the
    // fallback steps of each rename before they are made.
    void carryOut(const RenamePlan& plan, RenameSystem& sys,
                  const std::function<void(const PlanStep& step, bool renamed)>& outcome,
                  BatchRecord* record = nullptr);
    // Shows every change made: announces the cells and writes queued log
    // lines, then takes the progress display down.
    void finish();

    // What each renaming command does: makes its plan on a thread of its
    // own, the window answering meanwhile (the list busy; a cancel then
    // renames nothing), carries the plan out as one batch, sets each
    // row's status to `done` or `failed` and then calls `outcome` for the row
    // with the step's new name (to set its other cells and log it; the name
    // lasts only for the call), and shows every change when the
    // batch ends. `meant`: the rows the command acts on, the count of rows
    // not done when the batch is stopped before its plan is made. The plan
    // goes to the program's journal as `command` before the first rename;
    // when it cannot, the log says so in one line and the batch runs all the
    // same.
    using RowOutcome = std::function<void(Batch& batch, FileRow& row, QByteArrayView newDiskName, bool renamed)>;
    using PlanMaker = std::function<RenamePlan()>;
    static BatchCount run(FileListModel& list, UiPort& ui, RenameSystem& sys, const PlanMaker& makePlan, qint64 meant,
                          const Text& done, const Text& failed, const RowOutcome& outcome, JournalCommand command);

    // The line that follows a batch's closing line when rows failed: how many,
    // and where they are marked. Nothing when none failed.
    static void logFailures(UiPort& ui, const BatchCount& count);

private:
    void flush();

    FileListModel& list_;
    UiPort& ui_;
    qint64 total_;
    qint64 done_ = 0;
    bool stopped_ = false;
    bool wasBusy_;
    bool finished_ = false;
    Text pendingLog_;
    QElapsedTimer sinceFlush_;
};

}  // namespace kelmora
