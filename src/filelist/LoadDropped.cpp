// Loading the files of a drop: each dropped path gives one row with its own
// folder.
#include <fcntl.h>
#include <sys/stat.h>

#include <QSet>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"
#include "filelist/LoadWorker.h"
#include "filelist/LookAhead.h"
#include "filelist/RunAside.h"

namespace kelmora {
namespace {

// A folder, or a link to one (a path that cannot be looked at is not).
bool isFolder(const QByteArray& path) {
    struct statx st {};
    return statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, STATX_TYPE, &st) == 0 && (st.stx_mask & STATX_TYPE) &&
           S_ISDIR(st.stx_mode);
}

// Whether a dropped path may name a file: one ending in '/' names a folder.
bool mayNameFile(const QByteArray& path) { return !path.isEmpty() && !path.endsWith('/') && !path.contains('\0'); }

// What the worker found for a dropped path.
struct Looked {
    bool folder = false;
    qint64 age = 0;
    // Where the path is the first of its folder: which folder that is.
    std::optional<FolderId> newFolder;
};

// The worker: looks at each path and at the folder of each, handing what it
// found over in the order given.
void lookAtPaths(load::Handoff<Looked>& handoff, const std::atomic<bool>& stop, const QList<QByteArray>& paths,
                 qint64 now) {
    // On a share each look is a round trip: they then overlap, many paths
    // ahead of the one handed over.
    std::vector<Looked> looked(size_t(paths.size()));
    LookAhead ahead(looked.size(), [&](size_t i) {
        const QByteArray& path = paths[qsizetype(i)];
        if (!mayNameFile(path)) return;
        looked[i].folder = isFolder(path);
        if (!looked[i].folder) looked[i].age = FileAgeSeconds(AT_FDCWD, path.constData(), now);
    });
    // Drops mostly come from one folder: one stat for each.
    QByteArray lastFolder;
    QSet<QByteArray> folders;
    for (qsizetype i = 0; i < paths.size() && !stop; ++i) {
        const QByteArray& path = paths[i];
        if (!mayNameFile(path)) {
            handoff.put(Looked());
            continue;
        }
        handoff.calling(path);
        ahead.wait(size_t(i));
        Looked& item = looked[size_t(i)];
        const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
        if (!item.folder && folder != lastFolder && !folders.contains(folder)) {
            handoff.calling(folder);
            struct stat info;
            if (stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                item.newFolder = FolderId{info.st_dev, info.st_ino};
            folders.insert(folder);
        }
        if (!item.folder) lastFolder = folder;
        handoff.put(item);
    }
}

}  // namespace

LoadOutcome LoadDropped(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths) {
    const LoadOutcome outcome = load::run(list, ui, [&](RowStore& rows, LoadOutcome& out) {
        const qint64 now = currentUtcSeconds();
        load::Handoff<Looked> handoff;
        // The rows are made here, as the paths' looks come: a step each, in
        // which the window handles its events and the user may cancel.
        load::RowMaker maker;
        std::optional<QByteArray> lastFolder;
        std::optional<Text> lastFolderText;
        qsizetype next = 0;  // the path whose look comes next
        const auto makeRows = [&] {
            for (std::vector<Looked>& slice : handoff.take()) {
                for (const Looked& looked : slice) {
                    if (out.cancelled || !ui.keepResponsive(next, paths.size())) {
                        out.cancelled = true;
                        break;
                    }
                    const QByteArray& path = paths[next++];
                    if (!mayNameFile(path) || looked.folder) continue;
                    const qsizetype slash = path.lastIndexOf('/');
                    const QByteArray folder = path.left(slash + 1);
                    const QByteArray name = path.mid(slash + 1);
                    if (folder != lastFolder) {
                        lastFolder = folder;
                        lastFolderText = fromFileName(folder);
                        if (lastFolderText && looked.newFolder)
                            list.recordFolder(*lastFolderText, LoadedFolder{FileName(folder), *looked.newFolder});
                    }
                    const std::optional<Text> nameText = fromFileName(name.constData(), name.size());
                    if (!nameText || !lastFolderText) {
                        ++out.leftOut;
                        out.leftOutByFolder += !lastFolderText;
                        continue;
                    }
                    maker.fill(rows.emplace_back(), *lastFolderText, *nameText, name, looked.age);
                }
            }
            return !out.cancelled;
        };
        // Between slices, also while a look waits (and once cancelled, until
        // it returns), the window answers and may say what the look waits on.
        const auto keepWaiting = [&] {
            if (!ui.keepWaiting(next, paths.size(), handoff.waitingOn())) out.cancelled = true;
            return !out.cancelled;
        };
        runAside(
            keepWaiting,
            [&](const std::atomic<bool>& stop) {
                lookAtPaths(handoff, stop, paths, now);
                handoff.finish();
            },
            makeRows);
        if (out.cancelled) out.notLoaded = paths.size() - next;
    });
    load::finish(list, ui, outcome);
    return outcome;
}

}  // namespace kelmora
