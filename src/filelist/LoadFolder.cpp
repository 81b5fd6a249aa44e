// Loading every file of one folder. The folder is listed with readdir, not
// with Qt's directory classes: those skip names that are not valid UTF-8
// without a word, and such files must be counted and reported.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"

namespace kelmora {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

bool isDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

// Whether a link leads to a folder (a broken link does not).
bool linksToFolder(int dirFd, const char* name) {
    struct statx target {};
    return statx(dirFd, name, AT_NO_AUTOMOUNT, STATX_TYPE, &target) == 0 && (target.stx_mask & STATX_TYPE) &&
           S_ISDIR(target.stx_mode);
}

// Counts the files among the entry at hand and those the listing has not
// given yet: what a cancelled load leaves out. Only links and entries of
// unknown kind are looked at.
qint64 filesLeft(DIR* dir, const dirent* e) {
    const int fd = dirfd(dir);
    qint64 n = 0;
    for (; e; e = readdir(dir)) {
        if (e->d_type == DT_DIR || isDotOrDotDot(e->d_name)) continue;
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && linksToFolder(fd, e->d_name)) continue;
        ++n;
    }
    return n;
}

}  // namespace

void recordLoadedFolder(FileListModel& list, const Text& folderText, const QByteArray& path) {
    struct stat info;
    if (stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        list.recordFolder(folderText, LoadedFolder{FileName(path), FolderId{info.st_dev, info.st_ino}});
}

QByteArray folderWithSlash(const QByteArray& path) {
    if (path.isEmpty() || path.endsWith('/')) return path;
    return path + '/';
}

LoadOutcome LoadFolder(FileListModel& list, UiPort& ui, const QByteArray& folderPath) {
    return load::run(list, ui, [&](RowStore& rows, LoadOutcome& outcome) {
        const QByteArray folder = folderWithSlash(folderPath);
        if (folder.isEmpty() || folder.contains('\0')) return;
        std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
        if (!dir) return;
        const int fd = dirfd(dir.get());
        const std::optional<Text> folderText = fromFileName(folder);
        // The folder listed, whatever its path leads to later.
        struct stat listed;
        if (folderText && fstat(fd, &listed) == 0)
            list.recordFolder(*folderText, LoadedFolder{FileName(folder), FolderId{listed.st_dev, listed.st_ino}});
        const qint64 now = currentUtcSeconds();

        // Rows are made in place in blocks the list then takes over whole.
        load::RowMaker maker;
        while (const dirent* e = readdir(dir.get())) {
            if (!ui.keepResponsive(qint64(rows.size()), 0)) {
                outcome.cancelled = true;
                outcome.notLoaded = filesLeft(dir.get(), e);
                break;
            }
            const char* name = e->d_name;
            if (e->d_type == DT_DIR || isDotOrDotDot(name)) continue;

            // One look at the entry itself gives its kind and its times.
            struct statx st {};
            const bool known = statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                     STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_INO, &st) == 0;
            if (known && (st.stx_mask & STATX_TYPE)) {
                if (S_ISDIR(st.stx_mode)) continue;
                if (S_ISLNK(st.stx_mode) && linksToFolder(fd, name)) continue;
            } else if (e->d_type == DT_LNK && linksToFolder(fd, name)) {
                continue;
            }

            const qsizetype nameSize = qsizetype(std::strlen(name));
            const std::optional<Text> nameText = fromFileName(name, nameSize);
            if (!nameText || !folderText) {
                ++outcome.leftOut;
                outcome.leftOutByFolder += !folderText;
                continue;
            }
            const qint64 age = known ? ageFromTimes(st, now) : kUnreadableAge;
            FileRow& row = rows.emplace_back();
            maker.fill(row, *folderText, *nameText, QByteArrayView(name, nameSize), age);
            if (known && (st.stx_mask & STATX_INO)) {
                row.inode = st.stx_ino;
                if (st.stx_mask & STATX_BTIME)
                    row.birthNs = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
            }
        }
    });
}

LoadOutcome LoadFolderCommand(FileListModel& list, UiPort& ui, const QByteArray& folderPath) {
    const LoadOutcome outcome = LoadFolder(list, ui, folderPath);
    load::finish(list, ui, outcome);
    return outcome;
}

}  // namespace kelmora
