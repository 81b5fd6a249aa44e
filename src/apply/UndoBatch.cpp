#include "apply/UndoBatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QHash>
#include <QSet>
#include <atomic>
#include <chrono>
#include <mutex>

#include "apply/Batch.h"
#include "apply/FolderState.h"
#include "apply/JournalPlan.h"
#include "apply/JournalText.h"
#include "apply/NameWarmer.h"
#include "filelist/LookAhead.h"
#include "filelist/NameSplit.h"
#include "filelist/RunAside.h"
#include "text/ByteOps.h"
#include "text/ControlPictures.h"

namespace kelmora {
namespace {

// Whether another file holds the name, given what holds it (`there`) and
// the file under its own name (`file`); in a folder that ignores letter
// case a name that differs from the file's own by case alone leads to the
// file itself (a FUSE driver may give that lookup an inode number of its
// own).
bool takenByAnother(const std::optional<FileFacts>& there, const std::optional<FileFacts>& file, const FileName& name,
                    const FileName& own, const FileIdentity& identity) {
    if (!there) return false;
    if (file && file->device == there->device && file->inode == there->inode) return false;
    return !(identity.matches(*there) ||
             (identity.byName &&
              nameKey(name.bytes().toByteArray(), true) == nameKey(own.bytes().toByteArray(), true) && file &&
              file->size == there->size && file->mtimeNs == there->mtimeNs));
}

// The inodes of a folder's entries, read once when a file is missed.
class FolderInodes {
public:
    bool holds(int fd, quint64 inode) {
        if (!read_) {
            read_ = true;
            const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr) {
                while (const dirent* e = readdir(dir)) inodes_.insert(quint64(e->d_ino));
                closedir(dir);
            } else if (listFd >= 0) {
                ::close(listFd);
            }
        }
        return inodes_.contains(inode);
    }

private:
    bool read_ = false;
    QSet<quint64> inodes_;
};

Text shownPath(const QByteArray& folder, const FileName& name) {
    Text out;
    for (const QByteArray& part : {folder, name.bytes().toByteArray()})
        appendShown(out, fromFileName(part).value_or(Text(part)));
    return out;
}

// Rows of the list that show a file the undo renamed: their folder's path
// and the name the file had, to the row.
class ListRows {
public:
    explicit ListRows(FileListModel& list) : list_(list) {}
    void follow(const QByteArray& folder, const FileName& present, const FileName& old) {
        if (list_.count() == 0) return;
        if (!built_) build();
        const auto found = rows_.constFind(folder + '\0' + present.bytes().toByteArray());
        if (found == rows_.cend()) return;
        FileRow& row = list_.row(*found);
        const std::optional<Text> text = fromFileName(old.c_str(), old.bytes().size());
        if (!text) return;
        const SplitName split = splitName(*text);
        row.setCell(ColCurrentName, split.base);
        row.setCell(ColExtension, split.extension);
        row.diskName = old;
    }

private:
    void build() {
        built_ = true;
        for (int r = 0; r < list_.count(); ++r) {
            const FileRow& row = list_.row(r);
            const LoadedFolder* folder = list_.loadedFolder(row.sharedCell(ColFolder));
            if (!folder || row.diskName.isEmpty()) continue;
            rows_.insert(folder->path.bytes().toByteArray() + '\0' + row.diskName.bytes().toByteArray(), r);
        }
    }
    FileListModel& list_;
    bool built_ = false;
    QHash<QByteArray, int> rows_;
};

}  // namespace

const char* undoSkipText(UndoSkip why) {
    switch (why) {
    case UndoSkip::RenamedAgain: return "此后已被再次改名";
    case UndoSkip::Removed: return "已被删除";
    case UndoSkip::NameTaken: return "原名已被占用";
    case UndoSkip::FolderGone: return "文件夹已不在";
    case UndoSkip::Unproven: return "无法确认是原来的文件";
    case UndoSkip::AlreadyBack: return "已是原名";
    }
    return "";
}

qint64 UndoPlan::cannot() const {
    qint64 n = 0;
    for (qint64 s : skipped) n += s;
    return n;
}

std::optional<UndoPlan> planUndo(Journal& journal, qint64 batch) {
    std::optional<BatchRecordData> r = journal.read(batch);
    if (!r) return std::nullopt;
    UndoPlan plan;
    plan.batch = batch;
    plan.folders = r->folders;
    const std::vector<int> fds = openRecordedFolders(plan.folders);
    const auto folderOf = [&](const JournalStep& step) { return fds[size_t(step.folder)]; };
    // The batch's last rename first: its steps from the end.
    const size_t count = r->steps.size();
    const auto stepAt = [&](size_t i) -> const JournalStep& { return r->steps[count - 1 - i]; };
    {  // the looks end here, before the folders close
        // The files under each renamed step's new and old names, looked at many
        // at a time where each look is a round trip; the disk does not change
        // meanwhile, so neither does what the looks find.
        // bench_window, 2,000 files on a 1 ms share: the undo 0.73x a bare renameat2 loop, not 1.66x.
        struct Found {
            std::optional<FileFacts> underNew, underOld;
        };
        std::vector<Found> found(count);
        LookAhead ahead(count, [&](size_t i) {
            const JournalStep& step = stepAt(i);
            if (!r->renamed(step) || folderOf(step) < 0 || !step.identity.known()) return;
            found[i] = {lookUpFile(folderOf(step), step.to), lookUpFile(folderOf(step), step.from)};
        });
        std::vector<FolderInodes> inodes(fds.size());
        // Per folder: names the undo frees before a later file of it needs one.
        std::vector<QSet<FileName>> freed(fds.size());
        for (size_t i = 0; i < count; ++i) {
            const JournalStep& step = stepAt(i);
            if (!r->renamed(step)) continue;
            ahead.wait(i);
            const Found& f = found[i];
            const auto holds = [&](const std::optional<FileFacts>& file) {
                return file && step.identity.matches(*file);
            };
            UndoItem item{step.folder, step.to, step.from, step.identity, std::nullopt};
            const int fd = folderOf(step);
            if (fd < 0) {
                item.skip = UndoSkip::FolderGone;
            } else if (!step.identity.known()) {
                item.skip = UndoSkip::Unproven;
            } else if (!holds(f.underNew)) {
                if (holds(f.underOld))
                    item.skip = UndoSkip::AlreadyBack;
                else if (!step.identity.byName && inodes[size_t(step.folder)].holds(fd, step.identity.inode))
                    item.skip = UndoSkip::RenamedAgain;
                else
                    item.skip = UndoSkip::Removed;
            } else if (takenByAnother(f.underOld, f.underNew, step.from, step.to, step.identity) &&
                       !freed[size_t(step.folder)].contains(step.from)) {
                item.skip = UndoSkip::NameTaken;
            } else {
                freed[size_t(step.folder)].insert(step.to);
                freed[size_t(step.folder)].remove(step.from);
            }
            if (item.skip)
                ++plan.skipped[int(*item.skip)];
            else
                ++plan.goBack;
            plan.items.push_back(std::move(item));
        }
    }
    closeFolders(fds);
    return plan;
}

Text undoQuestion(const UndoPlan& plan) {
    Text q = lit("将有 ") + ToText(plan.goBack) + lit(" 个文件改回这次改名之前的名字。");
    if (plan.cannot() > 0) {
        q += lit("\n") + ToText(plan.cannot()) + lit(" 个文件无法改回：");
        bool first = true;
        for (int k = 0; k < kUndoSkipKinds; ++k) {
            if (plan.skipped[k] == 0) continue;
            if (!first) q += lit("，");
            first = false;
            q += ToText(plan.skipped[k]) + lit(" 个") + lit(undoSkipText(UndoSkip(k)));
        }
        q += lit("。");
    }
    return q + lit("\n要撤销吗？");
}

namespace {

// The undo's own record: every file it means to take back. Nothing when the
// journal cannot take it.
std::unique_ptr<BatchRecord> recordUndo(Journal& journal, qint64 batch, const UndoPlan& plan) {
    std::unique_ptr<BatchRecord> record = journal.begin(JournalCommand::Undo, batch);
    if (!record) return nullptr;
    for (const JournalFolder& f : plan.folders) record->addFolder(f);
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const UndoItem& item = plan.items[i];
        if (!item.skip) record->addStep(qint64(i), item.folder, item.present, item.old, item.identity);
    }
    if (!record->commitPlan()) return nullptr;
    return record;
}

// Takes one file back, when it is still the batch's file: 0 when it went
// back, else why not (an errno).
int undoOne(const UndoPlan& plan, size_t i, int fd, BatchRecord* record, RenameSystem& sys,
            RenameAbilities& abilities) {
    const UndoItem& item = plan.items[i];
    int error = ENOENT;
    if (record) record->aim(qint64(i));
    // Only the batch's own file goes back: it is looked at again now.
    if (holdsFile(fd, item.present, item.identity)) {
        if (record) {
            JournalingSystem journaling(sys, *record, qint64(i));
            error = renameNoReplace(fd, item.present, item.old, journaling, abilities);
        } else {
            error = renameNoReplace(fd, item.present, item.old, sys, abilities);
        }
    }
    if (record) record->outcome(qint64(i), error == 0);
    return error;
}

}  // namespace

void UndoBatch(Journal& journal, qint64 batch, FileListModel& list, UiPort& ui, bool ask, RenameSystem& sys) {
    if (list.isBusy()) return;
    const auto keepAnswering = [&ui] { return ui.keepResponsive(0, 0); };
    // The record is read, and each of its files looked at, on a thread of
    // their own; so is the undo's own record written, and so are the files
    // renamed, the window answering meanwhile.
    std::optional<UndoPlan> plan;
    {
        BusyList busy(list, ui);
        if (!runAside(keepAnswering, [&](const std::atomic<bool>&) { plan = planUndo(journal, batch); })) return;
    }
    for (const QString& note : journal.takeNotes()) ui.appendLog(fromUnicode(note + QStringLiteral("\r\n")));
    if (!plan) return;
    if (plan->goBack == 0) {
        if (ask)
            ui.inform(lit("没有可以改回的文件：") + ToText(plan->cannot()) + lit(" 个文件无法改回。"), lit("信息："));
        return;
    }
    if (ask && !ui.askYesNo(undoQuestion(*plan), lit("提示："))) return;

    ListRows rows(list);
    Batch run(list, ui, qint64(plan->items.size()));
    std::unique_ptr<BatchRecord> record;
    if (!journal.disabled()) {
        runAside(keepAnswering, [&](const std::atomic<bool>&) { record = recordUndo(journal, batch, *plan); });
        if (!record) ui.appendLog(fromUnicode(journalNotRecordedLine(journal.problem())));
    }

    // The renames' outcomes (an errno, 0 when the file went back) wait here
    // for the window's thread, up to `reached`.
    std::vector<int> errors(plan->items.size());
    size_t reached = 0;
    std::mutex mutex;
    // Set by the window's thread the moment the batch says stop.
    std::atomic<bool> halted{false};
    // As in a batch: a call a folder refused once is not made again for
    // each file, and where renames are slow (a share) the files to come
    // are looked up ahead.
    const auto renameBack = [&](const std::atomic<bool>& stop) {
        const std::vector<int> fds = openRecordedFolders(plan->folders);
        std::vector<RenameAbilities> abilities(fds.size());
        std::vector<NameWarmer::Step> ahead;
        ahead.reserve(plan->items.size());
        for (const UndoItem& item : plan->items) ahead.push_back({item.skip ? -1 : item.folder, &item.present});
        NameWarmer warmer(fds.size(), std::move(ahead));
        for (size_t f = 0; f < fds.size(); ++f)
            if (fds[f] >= 0) warmer.folderOpened(int(f), fds[f]);
        for (size_t i = 0; i < plan->items.size() && !stop && !halted; ++i) {
            const UndoItem& item = plan->items[i];
            int error = 0;
            if (!item.skip) {
                warmer.reached(i);
                const auto begin = std::chrono::steady_clock::now();
                error = undoOne(*plan, i, fds[size_t(item.folder)], record.get(), sys, abilities[size_t(item.folder)]);
                warmer.renameTook(std::chrono::steady_clock::now() - begin);
            }
            std::lock_guard<std::mutex> lock(mutex);
            errors[i] = error;
            reached = i + 1;
        }
        warmer.stop();
        closeFolders(fds);
    };
    static const Text kBack = lit("撤销  改回成功 "), kFailed = lit("撤销  改回失败 "), kSkipped = lit("撤销  跳过 ");
    qint64 moved = 0, failed = 0, skipped = 0, done = 0;
    // Every file taken back is shown, also those that went back after a
    // stop was asked for.
    const auto showOutcomes = [&] {
        size_t upTo;
        {
            std::lock_guard<std::mutex> lock(mutex);
            upTo = reached;
        }
        bool goOn = true;
        while (size_t(done) < upTo) {
            const UndoItem& item = plan->items[size_t(done)];
            const QByteArray& folder = plan->folders[size_t(item.folder)].path;
            Text line;
            if (item.skip) {
                ++skipped;
                line = kSkipped + shownPath(folder, item.present) + lit("：") + lit(undoSkipText(*item.skip));
            } else if (errors[size_t(done)] == 0) {
                ++moved;
                rows.follow(folder, item.present, item.old);
                line = kBack + shownPath(folder, item.present) + lit(" → ") + shownPath({}, item.old);
            } else {
                ++failed;
                line = kFailed + shownPath(folder, item.present);
            }
            run.log({line, "\r\n"});
            ++done;
            if (!run.rowDone()) {
                goOn = false;
                halted = true;
            }
        }
        return goOn;
    };
    runAside([&run] { return run.keepResponsive(); }, renameBack, showOutcomes);
    const bool stopped = done < qint64(plan->items.size());
    if (record) record->close(moved, stopped);
    run.finish();
    if (stopped) {
        ui.appendLog(lit("撤销中途停止： 已改回 ") + ToText(moved) + lit(" 条，未处理 ") +
                     ToText(qint64(plan->items.size()) - done) + lit(" 条\r\n"));
    } else {
        ui.appendLog(lit("撤销结束： 改回 ") + ToText(moved) + lit(" 条，跳过 ") + ToText(skipped) + lit(" 条，失败 ") +
                     ToText(failed) + lit(" 条\r\n"));
    }
}

}  // namespace kelmora
