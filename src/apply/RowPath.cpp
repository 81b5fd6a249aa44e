#include "apply/RowPath.h"

namespace kelmora {

bool PathComposer::folderChanged(const Text& folder) {
    return !folderKnown_ || folder != folder_;
}

std::optional<QByteArray> PathComposer::path(const Text& folder, const Text& name) {
    if (folderChanged(folder)) {
        folder_ = folder;
        folderKnown_ = true;
        folderUtf8_ = toFileName(folder);
        if (folderUtf8_ && !folderUtf8_->endsWith('/')) folderUtf8_.reset();
    }
    if (!folderUtf8_) return std::nullopt;
    NameCheck check = checkFileName(name);
    if (check.problem) return std::nullopt;
    // The folder converts on its own and ends on a whole character ('/'),
    // so folder and name convert apart exactly as they would together.
    return *folderUtf8_ + check.fileName;
}

std::optional<QByteArray> RowPath(const FileRow& row, const Text& base) {
    return PathComposer().path(row.cells[ColFolder], base + row.cells[ColExtension]);
}

}  // namespace kelmora
