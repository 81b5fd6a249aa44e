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

// Turns a folder, a base name and an extension of the list into the path the
// file system takes. Refuses (nullptr) a name that fails checkFileName and a
// folder that is not a path ending in '/' (a name glued onto a folder without
// its '/' would address a file of the parent folder).
//
// Built for batches over many rows: the folder's conversion is kept for the
// next call, since the rows of a list mostly share one folder, and the path
// is composed in a buffer of the composer's own, valid until its next call.
class PathComposer {
public:
    const QByteArray* path(const Text& folder, const Text& base, const Text& extension);

private:
    void takeFolder(const Text& folder);

    Text folder_;
    bool folderKnown_ = false;
    std::optional<QByteArray> folderUtf8_;
    Text name_;
    QByteArray path_;
};

// The path of a row for a base name, as the file system takes it.
std::optional<QByteArray> RowPath(const FileRow& row, const Text& base);

}  // namespace kelmora
