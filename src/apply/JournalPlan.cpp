#include "apply/JournalPlan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelmora {
namespace {

constexpr int kUnopened = -2;
constexpr int kUnreachable = -1;

}  // namespace

std::unique_ptr<BatchRecord> recordPlan(Journal& journal, JournalCommand command, const RenamePlan& plan,
                                        const FileListModel& list, QString& why, const PlanTick& tick) {
    std::unique_ptr<BatchRecord> record = journal.begin(command);
    if (!record) {
        why = journal.problem();
        return nullptr;
    }
    // Per plan folder: its index in the record, its descriptor, whether its
    // files are known by name.
    std::vector<int> index(plan.folders.size(), kUnopened);
    std::vector<int> fds(plan.folders.size(), -1);
    std::vector<bool> byName(plan.folders.size(), false);
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        if (tick && i % 4096 == 4095) tick();
        const PlanStep& step = plan.steps[i];
        if (step.problem) continue;
        const QByteArrayView from = plan.from(step), to = plan.to(step);
        if (from == to) continue;
        const size_t f = size_t(step.folder);
        if (index[f] == kUnopened) {
            index[f] = kUnreachable;
            const PlanFolder& folder = plan.folders[f];
            if (!folder.path) continue;
            const int fd = ::open(folder.path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat info;
            if (fd < 0) continue;
            if (::fstat(fd, &info) != 0 || (folder.loaded && FolderId{info.st_dev, info.st_ino} != *folder.loaded)) {
                ::close(fd);
                continue;
            }
            fds[f] = fd;
            byName[f] = identifiesByName(fd);
            index[f] =
                record->addFolder({folder.path->bytes().toByteArray(), quint64(info.st_dev), quint64(info.st_ino)});
        }
        if (index[f] < 0) continue;
        FileIdentity identity;
        const FileRow& row = list.row(step.row);
        if (row.inode != 0 && !byName[f]) {
            identity.inode = row.inode;
            identity.birthNs = row.birthNs;
        } else if (const std::optional<FileFacts> file = lookUpFile(fds[f], borrowedName(from))) {
            identity = FileIdentity::of(*file, byName[f]);
        }
        record->addStep(qint64(i), index[f], from, to, identity);
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (!record->commitPlan()) {
        why = journal.problem();
        return nullptr;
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
    if (ourTemporary(oldName) || ourTemporary(newName)) record_.intent(IntentKind::Moved, oldName, newName);
    return inner_.renameat2(oldDirFd, oldName, newDirFd, newName, flags);
}

int JournalingSystem::linkat(int oldDirFd, const char* oldName, int newDirFd, const char* newName, int flags) {
    record_.intent(IntentKind::Link, oldName, newName);
    return inner_.linkat(oldDirFd, oldName, newDirFd, newName, flags);
}

int JournalingSystem::unlinkat(int dirFd, const char* name, int flags) { return inner_.unlinkat(dirFd, name, flags); }

int JournalingSystem::fstatat(int dirFd, const char* name, struct stat* info, int flags) {
    return inner_.fstatat(dirFd, name, info, flags);
}

int JournalingSystem::renameat(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
    if (ourTemporary(oldName) || ourTemporary(newName)) record_.intent(IntentKind::Moved, oldName, newName);
    return inner_.renameat(oldDirFd, oldName, newDirFd, newName);
}

int JournalingSystem::openat(int dirFd, const char* name, int flags, mode_t mode) {
    if (!(flags & O_CREAT)) return inner_.openat(dirFd, name, flags, mode);
    record_.intent(IntentKind::Placeholder, {}, name);
    const int fd = inner_.openat(dirFd, name, flags, mode);
    struct stat made;
    if (fd >= 0 && ::fstat(fd, &made) == 0) record_.placeholderMade(quint64(made.st_ino));
    return fd;
}

uid_t JournalingSystem::geteuid() { return inner_.geteuid(); }

}  // namespace kelmora
