#pragma once
// What the two loads share: making a row from a folder and a name, keeping
// the list busy while they run, and the log lines that end them.
#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "filelist/UiPort.h"

namespace kelmora::load {

// Fills the cells of loaded rows: base name, extension, whole name, folder
// (a program text ending in '/') and age as decimal text, and keeps the name
// as the file system gave it (diskName, the bytes of `name`). The name is
// split as splitName splits it. Rows with the same folder, extension or age
// share one copy of its text, as files of one folder mostly do; a name whose
// text is its bytes (ASCII) is held once.
class RowMaker {
public:
    void fill(FileRow& row, const Text& folder, const Text& name, QByteArrayView diskName, qint64 age) {
        fill(row, folder, name, FileName(diskName), age);
    }
    void fill(FileRow& row, const Text& folder, const Text& name, FileName diskName, qint64 age);

private:
    RecentTexts extensions_;
    SharedText folder_;
    qint64 lastAge_ = 0;
    SharedText lastAgeText_;
};

// The frame of both loads. Refused (nothing done) while another load runs;
// otherwise the list is emptied and kept busy while `fill` makes the rows,
// which the list then takes over whole, and the progress display ends.
LoadOutcome run(FileListModel& list, UiPort& ui, const std::function<void(RowStore& rows, LoadOutcome& outcome)>& fill);

// What follows a load the user made: column 0 fitted to its names, every row
// checked, the count logged (logLoad).
void finish(FileListModel& list, UiPort& ui, const LoadOutcome& outcome);

// "载入文件  N条", then a line for each reason files were left out and one for
// a cancelled load.
void logLoad(const FileListModel& list, UiPort& ui, const LoadOutcome& outcome);

}  // namespace kelmora::load
