#pragma once
// Filling the file list: every file of one folder, or the files of a drop.
// Both replace the rows the list held. Names and paths come in the file
// system's bytes (UTF-8); the rows hold program texts. The calls to the file
// system run on a thread of their own (LoadWorker.h), the rows are made on
// the calling thread, so a share that stops answering never holds it up.
#include <QByteArray>
#include <QList>

#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

namespace kelmora {

struct LoadOutcome {
    bool refused = false;     // another load was running: nothing was done
    bool cancelled = false;   // the user stopped it; the rows so far stay
    qint64 notLoaded = 0;     // when cancelled: the files (or dropped paths) not reached
    int leftOut = 0;          // files not loaded: name or folder not valid UTF-8
    int leftOutByFolder = 0;  // of those, the ones whose folder path is not valid UTF-8
};

// The folder text of the rows: the path with one '/' at its end ("/" stays "/").
QByteArray folderWithSlash(const QByteArray& path);

// A path of the file system as a program text; one that is not valid UTF-8
// as the system's locale reads it (it cannot be loaded, only named).
Text pathText(const QByteArray& path);

// Records under a folder text of the rows which folder its path (the file
// system's bytes, ending in '/') leads to now: renames are later made only
// there. One stat; a folder that cannot be looked at is not recorded.
void recordLoadedFolder(FileListModel& list, const Text& folderText, const QByteArray& path);

// Deletes every row, then appends one unchecked row per file of the folder
// (columns 0, 2, 4, 5 and 6), in the order the file system lists them.
// Subfolders and links to folders are passed over; files of every kind,
// links to files and broken links are taken. No file is opened. A folder
// that cannot be listed leaves the list empty.
LoadOutcome LoadFolder(FileListModel& list, UiPort& ui, const QByteArray& folderPath);

// The load button's command after a folder was picked: LoadFolder, fit
// column 0, check every row, log the count.
LoadOutcome loadFolderCommand(FileListModel& list, UiPort& ui, const QByteArray& folderPath);

// A drop of full paths: deletes every row, appends one row per dropped file in
// the order given (the same file twice gives two rows; folders and links to
// folders are passed over), fits column 0, logs the count, checks every row.
LoadOutcome LoadDropped(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths);

// Paths named when the program starts (relative ones to the working folder):
// a file gives one row, a folder every file in it (not its subfolders), all
// in the order named, loaded as LoadDropped loads a drop. A path that does
// not exist gets a log line of its own; when none exists nothing else
// happens.
void loadNamedPaths(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths);

// A path made absolute against `workingFolder` and cleaned of "." and ".."
// steps and doubled slashes, byte by byte (a name need not be UTF-8). A
// trailing slash goes.
QByteArray absolutePath(const QByteArray& path, const QByteArray& workingFolder);

}  // namespace kelmora
