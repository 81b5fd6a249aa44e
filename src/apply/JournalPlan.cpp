#include "apply/JournalPlan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <vector>

#include "filelist/LookAhead.h"

namespace kelmora {
namespace {

constexpr int kUnopened = -2;
constexpr int kUnreachable = -1;

// The plan's folders as the record knows them.
struct RecordedFolders {
    explicit RecordedFolders(size_t count) : index(count, kUnopened), fds(count, -1), byName(count, false) {}
    ~RecordedFolders() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    RecordedFolders(const RecordedFolders&) = delete;
    RecordedFolders& operator=(const RecordedFolders&) = delete;

    std::vector<int> index;    // in the record; kUnopened, kUnreachable
    std::vector<int> fds;      // open while the plan is written
    std::vector<bool> byName;  // files known by name (FAT, exFAT)
};

// The steps a record holds: those that may rename a file (a step decided
// to fail, or one that keeps its name, renames nothing).
bool mayRename(const PlanStep& step) { return !step.problem && step.from != step.to; }

// Adds the folder of each step that may rename a file, once, before any
// step: the folder as it is now, while it is still the one loaded.
void addFolders(BatchRecord& record, const RenamePlan& plan, RecordedFolders& folders) {
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps[i];
        const size_t f = size_t(step.folder);
        if (folders.index[f] != kUnopened || !mayRename(step)) continue;
        folders.index[f] = kUnreachable;
        const PlanFolder& folder = plan.folders[f];
        if (!folder.path) continue;
        const int fd = ::open(folder.path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd < 0) continue;
        if (::fstat(fd, &info) != 0 || (folder.loaded && FolderId{info.st_dev, info.st_ino} != *folder.loaded)) {
            ::close(fd);
            continue;
        }
        folders.fds[f] = fd;
        folders.byName[f] = identifiesByName(fd);
        folders.index[f] =
            record.addFolder({folder.path->bytes().toByteArray(), quint64(info.st_dev), quint64(info.st_ino)});
    }
}

// Adds up to `most` steps that may rename a file, from plan step `next` on,
// each with the identity of its file: the inode the load met in its row, or
// what the file at its present name shows now. Gives the plan step after
// the last one added. Where each look at a file is a round trip (a share),
// the looks overlap, many steps ahead of the one added.
//
// A file is looked at before its own rename, though the renames of earlier
// steps may have begun: those can change what a present name holds only
// for a step that then renames nothing (its name is an earlier step's new
// name, or an earlier step took its file), so every file renamed is known
// by its own identity.
size_t addSteps(BatchRecord& record, const RenamePlan& plan, const FileListModel& list, const RecordedFolders& folders,
                size_t next, qint64 most) {
    const auto recorded = [&](const PlanStep& step) {
        return folders.index[size_t(step.folder)] >= 0 && mayRename(step);
    };
    const auto lookedAt = [&](const PlanStep& step) {
        return list.row(step.row).inode == 0 || folders.byName[size_t(step.folder)];
    };
    size_t end = next;
    for (qint64 n = 0; end < plan.steps.size() && n < most; ++end) n += recorded(plan.steps[end]) ? 1 : 0;
    std::vector<std::optional<FileFacts>> files(end - next);
    LookAhead ahead(files.size(), [&](size_t i) {
        const PlanStep& step = plan.steps[next + i];
        if (recorded(step) && lookedAt(step)) files[i] = lookUpFile(folders.fds[size_t(step.folder)], step.from);
    });
    for (size_t s = next; s < end; ++s) {
        const PlanStep& step = plan.steps[s];
        if (!recorded(step)) continue;
        const size_t f = size_t(step.folder);
        FileIdentity identity;
        if (!lookedAt(step)) {
            identity.inode = list.row(step.row).inode;
            identity.birthNs = list.row(step.row).birthNs;
        } else {
            ahead.wait(s - next);
            if (files[s - next]) identity = FileIdentity::of(*files[s - next], folders.byName[f]);
        }
        record.addStep(qint64(s), folders.index[f], step.from, step.to, identity);
    }
    return end;
}

// Every step up to the one before `next` is in the record.
qint64 upToBefore(const RenamePlan& plan, size_t next) {
    return next == plan.steps.size() ? BatchRecord::kWholePlan : qint64(next) - 1;
}

}  // namespace

std::unique_ptr<BatchRecord> recordPlan(Journal& journal, JournalCommand command, const RenamePlan& plan,
                                        const FileListModel& list, QString& why) {
    std::unique_ptr<BatchRecord> record = journal.begin(command);
    if (!record) {
        why = journal.problem();
        return nullptr;
    }
    auto folders = std::make_shared<RecordedFolders>(plan.folders.size());
    addFolders(*record, plan, *folders);
    // The first part goes to disk now and the renames begin with it; the
    // rest is written on a thread of its own, ahead of them.
    const size_t next = addSteps(*record, plan, list, *folders, 0, BatchRecord::kGroup);
    if (!record->commitPlan(upToBefore(plan, next))) {
        why = journal.problem();
        return nullptr;
    }
    if (next < plan.steps.size()) {
        record->writeRestOfPlan([to = record.get(), &plan, &list, folders, next](const std::atomic<bool>& stop) {
            for (size_t at = next; at < plan.steps.size() && !stop;) {
                at = addSteps(*to, plan, list, *folders, at, BatchRecord::kGroup * 8);
                if (!to->commitPlan(upToBefore(plan, at))) return;
            }
        });
    }
    return record;
}

namespace {
bool ourTemporary(const char* name) { return QByteArrayView(name).startsWith(".kelmora-rename-"); }
}  // namespace

int JournalingSystem::renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName,
                                unsigned int flags) {
    // A move through a name of our own: the file is under neither of the
    // step's names meanwhile.
    if (ourTemporary(oldName) || ourTemporary(newName)) record_.intent(seq_, IntentKind::Moved, oldName, newName);
    return inner_.renameat2(oldDirFd, oldName, newDirFd, newName, flags);
}

int JournalingSystem::linkat(int oldDirFd, const char* oldName, int newDirFd, const char* newName, int flags) {
    record_.intent(seq_, IntentKind::Link, oldName, newName);
    return inner_.linkat(oldDirFd, oldName, newDirFd, newName, flags);
}

int JournalingSystem::unlinkat(int dirFd, const char* name, int flags) { return inner_.unlinkat(dirFd, name, flags); }

int JournalingSystem::fstatat(int dirFd, const char* name, struct stat* info, int flags) {
    return inner_.fstatat(dirFd, name, info, flags);
}

int JournalingSystem::renameat(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
    if (ourTemporary(oldName) || ourTemporary(newName)) record_.intent(seq_, IntentKind::Moved, oldName, newName);
    return inner_.renameat(oldDirFd, oldName, newDirFd, newName);
}

int JournalingSystem::openat(int dirFd, const char* name, int flags, mode_t mode) {
    if (!(flags & O_CREAT)) return inner_.openat(dirFd, name, flags, mode);
    const qint64 intent = record_.intent(seq_, IntentKind::Placeholder, {}, name);
    const int fd = inner_.openat(dirFd, name, flags, mode);
    struct stat made;
    if (fd >= 0 && ::fstat(fd, &made) == 0) record_.placeholderMade(intent, quint64(made.st_ino));
    return fd;
}

uid_t JournalingSystem::geteuid() { return inner_.geteuid(); }

}  // namespace kelmora
