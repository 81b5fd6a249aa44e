// Loading the files of a drop: each dropped path gives one row with its own
// folder.
#include <fcntl.h>
#include <sys/stat.h>

#include "filelist/AutoSize.h"
#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"
#include "filelist/Selection.h"

namespace kelmora {
namespace {

// A folder, or a link to one (a path that cannot be looked at is not).
bool isFolder(const QByteArray& path) {
    struct statx st {};
    return statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, STATX_TYPE, &st) == 0 &&
           (st.stx_mask & STATX_TYPE) && S_ISDIR(st.stx_mode);
}

}  // namespace

LoadOutcome LoadDropped(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths) {
    LoadOutcome outcome;
    if (list.isBusy()) {
        outcome.refused = true;
        return outcome;
    }
    {
        load::BusyLoad busy(list, ui);
        list.deleteAllRows();
        const qint64 now = currentUtcSeconds();

        RowStore rows;
        load::RowMaker maker;
        // Drops mostly come from one folder: convert its text once.
        bool haveFolder = false;
        QByteArray lastFolder;
        std::optional<Text> lastFolderText;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!ui.keepResponsive(i, paths.size())) {
                outcome.cancelled = true;
                break;
            }
            const QByteArray& path = paths[i];
            const qsizetype slash = path.lastIndexOf('/');
            const QByteArray folder = path.left(slash + 1);
            const QByteArray name = path.mid(slash + 1);
            // A path ending in '/' names a folder too.
            if (name.isEmpty() || path.contains('\0') || isFolder(path)) continue;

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
                ++outcome.leftOut;
                outcome.leftOutByFolder += !lastFolderText;
                continue;
            }
            maker.fill(rows.emplace_back(), *lastFolderText, *nameText, name,
                       FileAgeSeconds(AT_FDCWD, path.constData(), now));
        }
        list.appendRows(std::move(rows));
    }
    AutoSizeColumn(list, ui, ColCurrentName);
    load::logLoad(list, ui, outcome);
    SelectAll(list);
    return outcome;
}

}  // namespace kelmora
