#pragma once
// Paths of the files behind the list's rows. A row's path for a base name is
// column 5 (the folder, ending in '/'), the base name and column 2 (the
// extension with its dot), joined without separator; for column 0 it is the
// file's present path on disk.
#include <QByteArray>
#include <optional>

#include "apply/NameCheck.h"
#include "filelist/FileListModel.h"

namespace kelmora {

// Turns a folder and a whole file name of the list into the path the file
// system takes. Nothing when the name fails checkFileName or the folder is
// not a path ending in '/' (a name glued onto a folder without its '/' would
// address a file of the parent folder). The folder's conversion is kept for
// the next call, since the rows of a list mostly share one folder.
class PathComposer {
public:
    std::optional<QByteArray> path(const Text& folder, const Text& name);

private:
    bool folderChanged(const Text& folder);

    Text folder_;
    bool folderKnown_ = false;
    std::optional<QByteArray> folderUtf8_;
};

// The path of a row for a base name, as the file system takes it.
std::optional<QByteArray> RowPath(const FileRow& row, const Text& base);

}  // namespace kelmora
