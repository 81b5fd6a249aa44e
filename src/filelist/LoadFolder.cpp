// Loading every file of one folder. The folder is listed with readdir, not
// with Qt's directory classes: those skip names that are not valid UTF-8
// without a word, and such files must be counted and reported.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"
#include "filelist/LookAhead.h"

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

// An entry of the listing (not a folder by its type), and what a look at
// it found.
struct Entry {
    QByteArray name;
    unsigned char type;  // d_type
    qint64 age;
    bool folder;     // a folder or a link to one after all: no row
    quint64 inode;   // 0 when the look did not give it
    qint64 birthNs;  // with the inode, where the file system keeps a birth time
};

// One look at the entry itself gives its kind and its times.
void look(int fd, Entry& entry, qint64 now) {
    const char* name = entry.name.constData();
    struct statx st {};
    const bool known = statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                             STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_INO, &st) == 0;
    if (known && (st.stx_mask & STATX_TYPE)) {
        entry.folder = S_ISDIR(st.stx_mode) || (S_ISLNK(st.stx_mode) && linksToFolder(fd, name));
    } else {
        entry.folder = entry.type == DT_LNK && linksToFolder(fd, name);
    }
    entry.age = known ? ageFromTimes(st, now) : kUnreadableAge;
    if (known && (st.stx_mask & STATX_INO)) {
        entry.inode = st.stx_ino;
        if (st.stx_mask & STATX_BTIME) entry.birthNs = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    }
}

// The files among entries[from...], as filesLeft counts them.
qint64 filesAmong(int fd, const std::vector<Entry>& entries, size_t from) {
    qint64 n = 0;
    for (size_t i = from; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if ((e.type == DT_LNK || e.type == DT_UNKNOWN) && linksToFolder(fd, e.name.constData())) continue;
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

        // Each entry is looked at as it is listed, for as long as looks are
        // quick. Once they prove slow (a share: a round trip each) the rest
        // of the listing is read first and its entries are looked at many
        // at a time, the rows still made in the order listed.
        load::RowMaker maker;
        const auto addRow = [&](const Entry& entry) {
            if (entry.folder) return;
            const std::optional<Text> nameText = fromFileName(entry.name.constData(), entry.name.size());
            if (!nameText || !folderText) {
                ++outcome.leftOut;
                outcome.leftOutByFolder += !folderText;
                return;
            }
            FileRow& row = rows.emplace_back();
            maker.fill(row, *folderText, *nameText, entry.name, entry.age);
            row.inode = entry.inode;
            row.birthNs = entry.birthNs;
        };
        int slowLooks = 0;
        bool slow = false;
        auto lastLooked = std::chrono::steady_clock::now();
        std::vector<Entry> rest;
        while (const dirent* e = readdir(dir.get())) {
            if (!ui.keepResponsive(qint64(rows.size()), 0)) {
                outcome.cancelled = true;
                outcome.notLoaded = filesAmong(fd, rest, 0) + filesLeft(dir.get(), e);
                return;
            }
            const char* name = e->d_name;
            if (e->d_type == DT_DIR || isDotOrDotDot(name)) continue;
            if (slow) {
                rest.push_back({QByteArray(name), e->d_type, 0, false, 0, 0});
                continue;
            }
            Entry entry{QByteArray::fromRawData(name, qsizetype(std::strlen(name))), e->d_type, 0, false, 0, 0};
            look(fd, entry, now);
            // One clock reading per entry: the time since the last one is
            // mostly that of the look.
            const auto looked = std::chrono::steady_clock::now();
            slow = LookAhead::provesSlow(looked - lastLooked, slowLooks);
            lastLooked = looked;
            addRow(entry);
        }
        if (rest.empty()) return;

        LookAhead ahead(
            rest.size(), [&](size_t i) { look(fd, rest[i], now); }, true);
        for (size_t i = 0; i < rest.size(); ++i) {
            if (!ui.keepResponsive(qint64(rows.size()), 0)) {
                outcome.cancelled = true;
                outcome.notLoaded = filesAmong(fd, rest, i);
                return;
            }
            ahead.wait(i);
            addRow(rest[i]);
        }
    });
}

LoadOutcome LoadFolderCommand(FileListModel& list, UiPort& ui, const QByteArray& folderPath) {
    const LoadOutcome outcome = LoadFolder(list, ui, folderPath);
    load::finish(list, ui, outcome);
    return outcome;
}

}  // namespace kelmora
