#include "apply/Batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>

#include "apply/BackgroundRenames.h"
#include "apply/FileSystemRules.h"
#include "apply/JournalPlan.h"
#include "apply/JournalText.h"
#include "apply/NameWarmer.h"
#include "filelist/LoadWorker.h"
#include "filelist/RunAside.h"
#include "text/ByteOps.h"
#include "text/SharedText.h"

namespace kelmora {
namespace {
// The window handles its pending events at most this often during a batch,
// so the list is brought up to date no more often either.
constexpr qint64 kFlushMs = 100;

// The files a batch renames, as the lookups ahead take them.
std::vector<NameWarmer::Step> warmerSteps(const RenamePlan& plan) {
    std::vector<NameWarmer::Step> steps;
    steps.reserve(plan.steps.size());
    for (const PlanStep& step : plan.steps) steps.push_back({step.problem ? -1 : step.folder, &step.from});
    return steps;
}

// The plan's folders open as descriptors, and the renames made in them.
class FolderRenames : public PlanRunner {
public:
    FolderRenames(const RenamePlan& plan, RenameSystem& sys, Batch& batch,
                  const std::function<void(const PlanStep&, bool)>& outcome, BatchRecord* record)
        : plan_(plan),
          sys_(sys),
          record_(record),
          batch_(batch),
          outcome_(outcome),
          fds_(plan.folders.size(), -1),
          rules_(plan.folders.size()),
          abilities_(plan.folders.size()),
          identityOf_(plan.folders.size(), -1),
          calls_(plan.folders.size()),
          warmer_(plan.folders.size(), warmerSteps(plan)) {}
    ~FolderRenames() override {
        warmer_.stop();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    FolderRenames(const FolderRenames&) = delete;
    FolderRenames& operator=(const FolderRenames&) = delete;

    PlanFolderState folder(int index) override {
        const PlanFolder& folder = plan_.folders[size_t(index)];
        if (!folder.path) return {};
        // The descriptor names this folder from now on, whatever happens to
        // its path.
        const int fd = open(folder.path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0) {
            if (fd >= 0) close(fd);
            return {};
        }
        const FolderId id{info.st_dev, info.st_ino};
        if (folder.loaded && id != *folder.loaded) {
            close(fd);
            return {true, true, -1};
        }
        fds_[size_t(index)] = fd;
        warmer_.folderOpened(index, fd);
        // The file system's rules, and the calls its type is known to refuse.
        rules_[size_t(index)] = rulesOfFolder(fd);
        abilities_[size_t(index)] = {rules_[size_t(index)].noReplaceFlag, rules_[size_t(index)].hardLinks};
        const std::lock_guard<std::mutex> lock(identitiesMutex_);
        auto identity = identities_.constFind(id);
        if (identity == identities_.cend()) identity = identities_.insert(id, int(identities_.size()));
        identityOf_[size_t(index)] = *identity;
        return {true, false, *identity};
    }

    std::optional<ApplyProblem> rename(const PlanStep& step) override {
        const size_t folder = size_t(step.folder);
        // A name the file system refuses is not asked for: some drivers
        // would take it and drop a trailing dot, the file then holding
        // another name than its row.
        if (step.from != step.to)
            if (const std::optional<ApplyProblem> refused = refusedName(rules_[folder], step.to.bytes()))
                return refused;
        load::CallWatch& call = calls_[size_t(identityOf_[folder])];
        call.calling(plan_.folders[folder].path->bytes(), step.from.bytes());
        const qint64 seq = &step - plan_.steps.data();
        const bool warmed = warmed_ == kEveryFolder || identityOf_[folder] == warmed_;
        if (warmed) warmer_.reached(size_t(seq));
        RenameSystem* sys = &sys_;
        std::optional<JournalingSystem> journaling;
        if (record_) {
            record_->aim(seq);
            sys = &journaling.emplace(sys_, *record_, seq);
        }
        const auto begin = std::chrono::steady_clock::now();
        const int error = renameNoReplace(fds_[folder], step.from, step.to, *sys, abilities_[folder]);
        if (warmed) warmer_.renameTook(std::chrono::steady_clock::now() - begin);
        call.ended();
        switch (error) {
        case 0: return std::nullopt;
        case EEXIST: return ApplyProblem::TargetExists;
        case ENOENT: return ApplyProblem::SourceMissing;
        default: return ApplyProblem::Refused;
        }
    }

    bool done(const PlanStep& step, std::optional<ApplyProblem> problem) override {
        if (record_) record_->outcome(qint64(&step - plan_.steps.data()), !problem);
        outcome_(step, !problem);
        return batch_.rowDone();
    }

    // The window handles its events meanwhile, and may cancel.
    bool pause() override { return batch_.keepResponsive(); }
    // What a rename has waited on for a second or more, as the progress
    // display says it; empty when none has.
    Text waitingOn() {
        for (load::CallWatch& call : calls_)
            if (Text text = call.waitingOn(); !text.isEmpty()) return text;
        return Text();
    }

    // The lookups ahead follow the renames of one thread: where several
    // folders are renamed in at once, those of the folder with the most
    // steps. Each folder's descriptor, rules and abilities stay with the one
    // thread that renames in it.
    void renamesOverlap() override {
        std::vector<qint64> steps(size_t(identities_.size()));
        for (const PlanStep& step : plan_.steps)
            if (identityOf_[size_t(step.folder)] >= 0) ++steps[size_t(identityOf_[size_t(step.folder)])];
        warmed_ = int(std::max_element(steps.begin(), steps.end()) - steps.begin());
    }
    // Recorded as not renamed: the record's outcomes go on past it.
    void notBegun(const PlanStep& step) override {
        if (record_) record_->outcome(qint64(&step - plan_.steps.data()), false);
    }

private:
    const RenamePlan& plan_;
    RenameSystem& sys_;
    BatchRecord* record_;
    Batch& batch_;
    const std::function<void(const PlanStep&, bool)>& outcome_;
    std::vector<int> fds_;
    std::vector<FileSystemRules> rules_;      // per plan folder
    std::vector<RenameAbilities> abilities_;  // per plan folder: learned during the batch
    std::mutex identitiesMutex_;              // folders may be opened several at once
    QHash<FolderId, int> identities_;
    std::vector<int> identityOf_;        // per plan folder, once opened; -1: not renamed in
    std::deque<load::CallWatch> calls_;  // per folder identity: the rename under way in it
    NameWarmer warmer_;                  // where renames are slow, looks up the names to come
    static constexpr int kEveryFolder = -1;
    int warmed_ = kEveryFolder;  // the folder identity whose renames the warmer follows
};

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

void Batch::carryOut(const RenamePlan& plan, RenameSystem& sys,
                     const std::function<void(const PlanStep&, bool)>& outcome, BatchRecord* record) {
    FolderRenames renames(plan, sys, *this, outcome, record);
    // The renames go to threads of their own, in several folders at once:
    // the window answers while they wait on a slow disk or share, and takes
    // the outcomes meanwhile.
    runPlanInBackground(plan, renames, [&] { return keepWaiting(renames.waitingOn()); });
}

BatchCount Batch::run(FileListModel& list, UiPort& ui, RenameSystem& sys, const PlanMaker& makePlan, qint64 meant,
                      const Text& done, const Text& failed, const RowOutcome& outcome, JournalCommand command) {
    Batch batch(list, ui, 0);
    // The plan is made and goes to the journal (on disk before the first
    // rename) on a thread of their own: they read the rows, which nothing
    // changes while the list is busy, and the disk, which may be slow. A
    // cancel before the plan is made records and renames nothing; one
    // during the record renames nothing.
    RenamePlan plan;
    std::unique_ptr<BatchRecord> record;
    Journal& journal = Journal::program();
    std::optional<QString> notRecorded;
    const auto planAndRecord = [&](const std::atomic<bool>& stop) {
        plan = makePlan();
        if (stop || plan.steps.empty() || journal.disabled()) return;
        QString why;
        record = recordPlan(journal, command, plan, list, why);
        if (!record) notRecorded = why;
    };
    const bool cancelled = !runAside([&ui] { return ui.keepResponsive(0, 0); }, planAndRecord);
    if (notRecorded) ui.appendLog(fromUnicode(journalNotRecordedLine(*notRecorded)));
    if (cancelled) {
        if (record) record->stopWritingPlan();
        plan.steps.clear();
    }
    batch.total_ = qint64(plan.steps.size());
    // One copy of each outcome, shared by the rows.
    const SharedText doneText(done), failedText(failed);
    BatchCount count;
    qint64 moved = 0;
    batch.carryOut(
        plan, sys,
        [&](const PlanStep& step, bool renamed) {
            FileRow& row = list.row(step.row);
            row.setCell(ColStatus, renamed ? doneText : failedText);
            count.failed += renamed ? 0 : 1;
            if (renamed && step.from != step.to) ++moved;
            outcome(batch, row, step.to.bytes(), renamed);
        },
        record.get());
    count.done = batch.done();
    count.stopped = cancelled || batch.stopped_;
    // A plan cut short holds only the rows planned so far.
    if (count.stopped) count.notDone = cancelled ? meant : batch.total_ - count.done;
    // The record is closed, and synced, with the window answering; a cancel
    // then comes too late to change anything.
    if (record) {
        const auto answer = [&] {
            ui.keepResponsive(count.done, batch.total_);
            return true;
        };
        runAside(answer, [&](const std::atomic<bool>&) { record->close(moved, count.stopped); });
    }
    batch.finish();
    // The journal failed during the batch: what it holds of it is not enough
    // to undo it.
    if (record && !record->ok()) ui.appendLog(fromUnicode(journalNotRecordedLine(journal.problem())));
    return count;
}

void Batch::logFailures(UiPort& ui, const BatchCount& count) {
    if (count.failed == 0) return;
    ui.appendLog(lit("其中 ") + ToText(count.failed) + lit(" 条失败：见列表第 3 列“状态”\r\n"));
}

bool Batch::keepResponsive() {
    if (!ui_.keepResponsive(done_, total_)) stopped_ = true;
    return !stopped_;
}

bool Batch::keepWaiting(const Text& waitingOn) {
    if (!ui_.keepWaiting(done_, total_, waitingOn)) stopped_ = true;
    return !stopped_;
}

bool Batch::rowDone() {
    ++done_;
    if (done_ >= total_) return false;
    // The window may repaint inside keepResponsive: let it show the rows done.
    if (sinceFlush_.elapsed() >= kFlushMs) flush();
    return keepResponsive();
}

void Batch::finish() {
    if (finished_) return;
    finished_ = true;
    flush();
    ui_.endLongCommand();
}

}  // namespace kelmora
