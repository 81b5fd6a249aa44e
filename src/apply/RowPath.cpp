#include "apply/RowPath.h"

namespace kelmora {

void PathComposer::takeFolder(const Text& folder) {
    // Rows loaded together share one folder text: same bytes, often same data.
    if (folderKnown_ && (folder.constData() == folder_.constData() || folder == folder_)) return;
    folder_ = folder;
    folderKnown_ = true;
    folderUtf8_ = toFileName(folder);
    if (folderUtf8_ && !folderUtf8_->endsWith('/')) folderUtf8_.reset();
}

const QByteArray* PathComposer::path(const Text& folder, const Text& base, const Text& extension) {
    takeFolder(folder);
    if (!folderUtf8_) return nullptr;
    name_.truncate(0);  // keeps its storage for the next row
    name_.append(base).append(extension);
    const NameCheck check = checkFileName(name_);
    if (check.problem) return nullptr;
    // The folder converts on its own and ends on a whole character ('/'),
    // so folder and name convert apart exactly as they would together.
    path_.truncate(0);
    path_.append(*folderUtf8_).append(check.fileName);
    return &path_;
}

std::optional<QByteArray> RowPath(const FileRow& row, const Text& base) {
    PathComposer paths;
    const QByteArray* path = paths.path(row.cells[ColFolder], base, row.cells[ColExtension]);
    return path ? std::optional<QByteArray>(*path) : std::nullopt;
}

}  // namespace kelmora
