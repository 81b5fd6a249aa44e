#pragma once
// A renaming command's plan written to the journal before its first rename,
// and the system calls of its renames watched for the fallback steps that a
// crash could leave half done.
#include <QString>
#include <memory>

#include "apply/Journal.h"
#include "apply/RenameFile.h"
#include "apply/RenamePlan.h"

namespace kelmora {

// Records the steps of the plan that may rename a file (a step decided to
// fail, or one that keeps its name, renames nothing), each with its folder
// and the identity of its file: the inode the load met in its row, or, where
// the row has none or files are known by name, what the file at its present
// name shows now. Gives the record, its plan on disk; nothing when the
// journal cannot take it, `why` then says why.
// The plan's first steps are on disk when this returns; a large plan's others
// follow on a thread of the record's own, each before its rename (see
// BatchRecord::aim), reading the plan and the rows' inodes: the plan must
// outlive the record's close, and the list keep its rows until then.
std::unique_ptr<BatchRecord> recordPlan(Journal& journal, JournalCommand command, const RenamePlan& plan,
                                        const FileListModel& list, QString& why);

// The system calls of one step's rename, passed on to `inner`; before each
// fallback step (a hard link, a placeholder, a move through a name of our
// own) the record notes what is about to happen for step `seq`, and a
// placeholder's inode once it is made.
class JournalingSystem : public RenameSystem {
public:
    JournalingSystem(RenameSystem& inner, BatchRecord& record, qint64 seq)
        : inner_(inner), record_(record), seq_(seq) {}

    int renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned int flags) override;
    int linkat(int oldDirFd, const char* oldName, int newDirFd, const char* newName, int flags) override;
    int unlinkat(int dirFd, const char* name, int flags) override;
    int fstatat(int dirFd, const char* name, struct stat* info, int flags) override;
    int renameat(int oldDirFd, const char* oldName, int newDirFd, const char* newName) override;
    int openat(int dirFd, const char* name, int flags, mode_t mode) override;
    uid_t geteuid() override;

private:
    RenameSystem& inner_;
    BatchRecord& record_;
    qint64 seq_;
};

}  // namespace kelmora
