#pragma once
// Undoing a batch of the history: each file still under the name the batch
// gave it goes back to its name from before the batch, with the same
// no-replace rename as every batch. An undo is a batch of the history
// itself, and can be undone in turn.
#include <optional>
#include <vector>

#include "apply/Journal.h"
#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

// Why a file of the batch cannot go back.
enum class UndoSkip : quint8 {
    RenamedAgain,  // it has another name since (in its folder)
    Removed,       // it is no longer in its folder
    NameTaken,     // another file holds its old name now
    FolderGone,    // its folder is gone, or another folder has its path
    Unproven,      // the record cannot show the file to be the batch's
    AlreadyBack,   // it has its old name again
};
constexpr int kUndoSkipKinds = 6;
const char* undoSkipText(UndoSkip why);

struct UndoItem {
    int folder = 0;
    FileName present;  // the name the batch gave it
    FileName old;      // its name from before the batch
    FileIdentity identity;
    std::optional<UndoSkip> skip;
};

struct UndoPlan {
    qint64 batch = 0;
    std::vector<JournalFolder> folders;
    std::vector<UndoItem> items;  // in the order they go back: the batch's last rename first
    qint64 goBack = 0;
    qint64 skipped[kUndoSkipKinds] = {};
    qint64 cannot() const;
};

// Looks at the disk for each file the batch renamed. Nothing when the
// record cannot be read (the journal notes why).
std::optional<UndoPlan> planUndo(Journal& journal, qint64 batch);

// The question before an undo: how many files go back, how many cannot
// and why.
Text undoQuestion(const UndoPlan& plan);

// The command: plans the undo of `batch`, asks first when `ask` (nothing
// happens on No, and a plan with no file to take back only informs), then
// renames with progress and cancel, one log line per file and a closing
// line; rows of the list that show a file it renames follow it.
void UndoBatch(Journal& journal, qint64 batch, FileListModel& list, UiPort& ui, bool ask,
               RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
