// Loading the files and folders named on the command line: the paths a
// file manager hands over when the user picks "open with" or the program's
// own entry on its context menu.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "filelist/Load.h"
#include "filelist/LoadWorker.h"
#include "filelist/RunAside.h"
#include "text/ControlPictures.h"

namespace kelmora {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// The full paths of a folder's entries that may be files, in the order the
// folder lists them. LoadDropped passes over the subfolders it still holds
// (links to folders, entries of unknown kind).
void appendEntries(const QByteArray& folder, QList<QByteArray>& out) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir) return;
    const QByteArray prefix = folderWithSlash(folder);
    while (const dirent* e = readdir(dir.get())) {
        const char* n = e->d_name;
        if (e->d_type == DT_DIR || (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) continue;
        out << prefix + n;
    }
}

QByteArray workingFolder() {
    QByteArray buffer(4096, '\0');
    while (!getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.constData());
}

// What the worker found for a named path.
struct Named {
    bool found = false;
    QList<QByteArray> files;  // the path itself, or the entries of the folder it names
};

// The worker: looks at each named path, and lists the folders among them.
void lookAtNamed(load::Handoff<Named>& handoff, const std::atomic<bool>& stop, const QList<QByteArray>& paths,
                 const QByteArray& cwd) {
    for (qsizetype i = 0; i < paths.size() && !stop; ++i) {
        const QByteArray& named = paths[i];
        const QByteArray path = absolutePath(named, cwd);
        handoff.calling(path);
        Named item;
        struct stat info;
        // A broken link is still a file of the folder: lstat finds it.
        item.found = !named.isEmpty() && !named.contains('\0') && lstat(path.constData(), &info) == 0;
        struct stat target;
        if (item.found && stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
            appendEntries(path, item.files);
        } else if (item.found) {
            item.files << path;
        }
        handoff.put(std::move(item));
    }
}

}  // namespace

QByteArray absolutePath(const QByteArray& path, const QByteArray& workingFolder) {
    const QByteArray whole = path.startsWith('/') ? path : workingFolder + '/' + path;
    QList<QByteArray> steps;
    for (const QByteArray& step : whole.split('/')) {
        if (step.isEmpty() || step == ".") continue;
        if (step == "..") {
            if (!steps.isEmpty()) steps.removeLast();
            continue;
        }
        steps << step;
    }
    return '/' + steps.join('/');
}

void loadNamedPaths(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths) {
    if (list.isBusy()) return;
    const QByteArray cwd = workingFolder();
    QList<QByteArray> files;
    bool anyFound = false;
    bool stopped = false;
    {
        // The paths are looked at on a thread of their own, the list kept
        // busy meanwhile as a load keeps it: a share named that does not
        // answer holds up neither the window nor its closing.
        BusyList busy(list, ui);
        load::Handoff<Named> handoff;
        qsizetype next = 0;  // the path whose look comes next
        const auto takeFound = [&] {
            for (std::vector<Named>& slice : handoff.take()) {
                for (Named& item : slice) {
                    const QByteArray& named = paths[next++];
                    if (!item.found) {
                        Text line = lit("找不到文件或文件夹：");
                        appendShown(line, pathText(named));
                        ui.appendLog(line + "\r\n");
                        continue;
                    }
                    anyFound = true;
                    files += std::move(item.files);
                }
            }
            return true;
        };
        stopped = !runAside([&] { return ui.keepWaiting(next, paths.size(), handoff.waitingOn()); },
                            [&](const std::atomic<bool>& stop) {
                                lookAtNamed(handoff, stop, paths, cwd);
                                handoff.finish();
                            },
                            takeFound);
    }
    // Stopped (the window is closing): nothing is loaded.
    if (anyFound && !stopped) LoadDropped(list, ui, files);
}

}  // namespace kelmora
