// Loading the files and folders named on the command line: the paths a
// file manager hands over when the user picks "open with" or the program's
// own entry on its context menu.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "filelist/Load.h"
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

void LoadNamedPaths(FileListModel& list, UiPort& ui, const QList<QByteArray>& paths) {
    const QByteArray cwd = workingFolder();
    QList<QByteArray> files;
    bool anyFound = false;
    for (const QByteArray& named : paths) {
        const QByteArray path = absolutePath(named, cwd);
        struct stat info;
        // A broken link is still a file of the folder: lstat finds it.
        if (named.isEmpty() || named.contains('\0') || lstat(path.constData(), &info) != 0) {
            Text line = lit("找不到文件或文件夹：");
            AppendShown(line, pathText(named));
            ui.appendLog(line + "\r\n");
            continue;
        }
        anyFound = true;
        struct stat target;
        if (stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
            appendEntries(path, files);
        } else {
            files << path;
        }
    }
    if (anyFound) LoadDropped(list, ui, files);
}

}  // namespace kelmora
