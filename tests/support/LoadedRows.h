#pragma once
// Rows as a load fills them, made by the load's own row maker, for tests
// that need a list of files without listing a folder.
#include <QList>
#include <vector>

#include "TempFolder.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"

namespace kelmora::test {

// A checked row for a file of a folder (the file system's bytes, the folder
// ending in '/'), `age` seconds old.
inline FileRow loadedRow(const QByteArray& folder, const QByteArray& name, qint64 age = 0) {
    FileRow row;
    load::RowMaker().fill(row, fromFileName(folder).value(), fromFileName(name).value(), name, age);
    row.checked = true;
    return row;
}

// Records the folder (its path ending in '/') and appends a checked row for
// each of its names, as loading them does.
inline void loadRows(FileListModel& list, const QByteArray& folder, const QList<QByteArray>& names) {
    const Text folderText = fromFileName(folder).value();
    recordLoadedFolder(list, folderText, folder);
    load::RowMaker maker;
    RowStore rows;
    for (const QByteArray& name : names) {
        FileRow& row = rows.emplace_back();
        maker.fill(row, folderText, fromFileName(name).value(), name, 0);
        row.checked = true;
    }
    list.appendRows(std::move(rows));
}
inline void loadRows(FileListModel& list, const Folder& folder, const QList<QByteArray>& names) {
    loadRows(list, folder.pathOf(""), names);
}

}  // namespace kelmora::test
