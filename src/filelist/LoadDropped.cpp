// Loading the files of a drop: each dropped path gives one row with its own
// folder.
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"
#include "filelist/LookAhead.h"

namespace kelmora {
namespace {

// A folder, or a link to one (a path that cannot be looked at is not).
bool isFolder(const QByteArray& path) {
    struct statx st {};
    return statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, STATX_TYPE, &st) == 0 && (st.stx_mask & STATX_TYPE) &&
           S_ISDIR(st.stx_mode);
}

// What a look at a dropped path found.
struct Looked {
    bool folder = false;
    qint64 age = 0;
};

}  // namespace

LoadOutcome LoadDropped(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths) {
    const LoadOutcome outcome = load::run(list, ui, [&](RowStore& rows, LoadOutcome& out) {
        const qint64 now = currentUtcSeconds();
        load::RowMaker maker;
        // Drops mostly come from one folder: convert its text once.
        bool haveFolder = false;
        QByteArray lastFolder;
        std::optional<Text> lastFolderText;
        // On a share each look is a round trip: they then overlap, many
        // paths ahead of the row being made.
        std::vector<Looked> looked(size_t(paths.size()));
        LookAhead ahead(looked.size(), [&](size_t i) {
            const QByteArray& path = paths[qsizetype(i)];
            if (path.endsWith('/') || path.contains('\0')) return;
            looked[i].folder = isFolder(path);
            if (!looked[i].folder) looked[i].age = FileAgeSeconds(AT_FDCWD, path.constData(), now);
        });
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!ui.keepResponsive(i, paths.size())) {
                out.cancelled = true;
                out.notLoaded = paths.size() - i;
                break;
            }
            const QByteArray& path = paths[i];
            const qsizetype slash = path.lastIndexOf('/');
            const QByteArray folder = path.left(slash + 1);
            const QByteArray name = path.mid(slash + 1);
            // A path ending in '/' names a folder too.
            if (name.isEmpty() || path.contains('\0')) continue;
            ahead.wait(size_t(i));
            if (looked[size_t(i)].folder) continue;

            if (!haveFolder || folder != lastFolder) {
                haveFolder = true;
                lastFolder = folder;
                lastFolderText = fromFileName(folder);
                // One stat for each folder of the drop.
                if (lastFolderText && !list.loadedFolder(*lastFolderText))
                    recordLoadedFolder(list, *lastFolderText, folder);
            }
            const std::optional<Text> nameText = fromFileName(name.constData(), name.size());
            if (!nameText || !lastFolderText) {
                ++out.leftOut;
                out.leftOutByFolder += !lastFolderText;
                continue;
            }
            maker.fill(rows.emplace_back(), *lastFolderText, *nameText, name, looked[size_t(i)].age);
        }
    });
    load::finish(list, ui, outcome);
    return outcome;
}

}  // namespace kelmora
