// Loading every file of one folder. The folder is listed with readdir, not
// with Qt's directory classes: those skip names that are not valid UTF-8
// without a word, and such files must be counted and reported.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "filelist/FileAge.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"
#include "filelist/LoadWorker.h"
#include "filelist/LookAhead.h"
#include "filelist/RunAside.h"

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

// An entry of the listing as the worker hands it over: a step of the load
// each (keepResponsive), and a row for those that are files.
struct Entry {
    FileName name;
    unsigned char type = DT_UNKNOWN;  // d_type
    // A file or a link to one: a row (or a file left out for its name).
    // Not for ".", "..", folders and links to folders, nor for the steps a
    // slow listing takes before its entries are looked at.
    bool file = false;
    qint64 age = 0;
    quint64 inode = 0;   // 0 when the look did not give it
    qint64 birthNs = 0;  // with the inode, where the file system keeps a birth time
};

// One look at the entry itself gives its kind and its times.
void look(int fd, Entry& entry, qint64 now) {
    const char* name = entry.name.c_str();
    struct statx st {};
    const bool known = statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                             STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_INO, &st) == 0;
    if (known && (st.stx_mask & STATX_TYPE)) {
        entry.file = !S_ISDIR(st.stx_mode) && !(S_ISLNK(st.stx_mode) && linksToFolder(fd, name));
    } else {
        entry.file = !(entry.type == DT_LNK && linksToFolder(fd, name));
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
        if ((e.type == DT_LNK || e.type == DT_UNKNOWN) && linksToFolder(fd, e.name.c_str())) continue;
        ++n;
    }
    return n;
}

// What the worker found beside the entries.
struct Listing {
    std::optional<FolderId> id;  // the folder listed, whatever its path leads to later
    qint64 filesLeft = 0;        // once stopped: the files it did not hand over
};

// The worker: lists the folder and looks at its entries, handing them over
// in the order listed; once `stop` is set it only counts the files left.
void listFolder(load::Handoff<Entry>& handoff, const std::atomic<bool>& stop, const QByteArray& folder, qint64 now,
                Listing& listing) {
    handoff.calling(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir) return;
    const int fd = dirfd(dir.get());
    struct stat listed;
    if (fstat(fd, &listed) == 0) listing.id = FolderId{listed.st_dev, listed.st_ino};

    // Each entry is looked at as it is listed, for as long as looks are
    // quick. Once they prove slow (a share: a round trip each) the rest of
    // the listing is read first and its entries are looked at many at a
    // time, still handed over in the order listed.
    int slowLooks = 0;
    bool slow = false;
    // When the last call returned: the next one begins about then.
    auto lastReturned = std::chrono::steady_clock::now();
    std::vector<Entry> rest;
    for (;;) {
        handoff.calling(folder, {}, lastReturned);
        const dirent* e = readdir(dir.get());
        if (!e) break;
        if (stop) {
            handoff.calling(folder);
            listing.filesLeft = filesAmong(fd, rest, 0) + filesLeft(dir.get(), e);
            return;
        }
        const char* name = e->d_name;
        const QByteArrayView nameBytes(name, qsizetype(std::strlen(name)));
        if (e->d_type == DT_DIR || isDotOrDotDot(name)) {
            handoff.put(Entry());
            continue;
        }
        Entry entry;
        entry.name = FileName(nameBytes);
        entry.type = e->d_type;
        if (slow) {
            rest.push_back(std::move(entry));
            handoff.put(Entry());
            lastReturned = std::chrono::steady_clock::now();
            continue;
        }
        handoff.calling(folder, nameBytes, lastReturned);
        look(fd, entry, now);
        // One clock reading per entry: the time since the last one is
        // mostly that of the look.
        const auto looked = std::chrono::steady_clock::now();
        slow = LookAhead::provesSlow(looked - lastReturned, slowLooks);
        lastReturned = looked;
        handoff.put(std::move(entry));
    }
    if (rest.empty()) return;

    LookAhead ahead(
        rest.size(), [&](size_t i) { look(fd, rest[i], now); }, true);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (stop) {
            handoff.calling(folder);
            listing.filesLeft = filesAmong(fd, rest, i);
            return;
        }
        handoff.calling(folder, rest[i].name.bytes());
        ahead.wait(i);
        handoff.put(std::move(rest[i]));
    }
}

}  // namespace

Text pathText(const QByteArray& path) {
    const std::optional<Text> text = fromFileName(path);
    return text ? *text : fromUnicode(QString::fromLocal8Bit(path));
}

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
        const std::optional<Text> folderText = fromFileName(folder);
        const qint64 now = currentUtcSeconds();
        Listing listing;
        load::Handoff<Entry> handoff;
        // The rows are made here, as the entries come: a step each, in
        // which the window handles its events and the user may cancel.
        load::RowMaker maker;
        qint64 notReached = 0;  // once cancelled: the files handed over but not taken
        const auto makeRows = [&] {
            for (std::vector<Entry>& slice : handoff.take()) {
                for (Entry& entry : slice) {
                    if (!outcome.cancelled) outcome.cancelled = !ui.keepResponsive(qint64(rows.size()), 0);
                    if (outcome.cancelled) {
                        notReached += entry.file;
                        continue;
                    }
                    if (!entry.file) continue;
                    const std::optional<Text> nameText = fromFileName(entry.name.c_str(), entry.name.bytes().size());
                    if (!nameText || !folderText) {
                        ++outcome.leftOut;
                        outcome.leftOutByFolder += !folderText;
                        continue;
                    }
                    FileRow& row = rows.emplace_back();
                    maker.fill(row, *folderText, *nameText, std::move(entry.name), entry.age);
                    row.inode = entry.inode;
                    row.birthNs = entry.birthNs;
                }
            }
            return !outcome.cancelled;
        };
        // Between slices, also while a call waits (and once cancelled, until
        // it returns), the window answers and may say what the call waits on.
        const auto keepWaiting = [&] {
            if (!ui.keepWaiting(qint64(rows.size()), 0, handoff.waitingOn())) outcome.cancelled = true;
            return !outcome.cancelled;
        };
        runAside(
            keepWaiting,
            [&](const std::atomic<bool>& stop) {
                listFolder(handoff, stop, folder, now, listing);
                handoff.finish();
            },
            makeRows);
        if (outcome.cancelled) outcome.notLoaded = notReached + listing.filesLeft;
        if (folderText && listing.id) list.recordFolder(*folderText, LoadedFolder{FileName(folder), *listing.id});
    });
}

LoadOutcome loadFolderCommand(FileListModel& list, UiPort& ui, const QByteArray& folderPath) {
    const LoadOutcome outcome = LoadFolder(list, ui, folderPath);
    load::finish(list, ui, outcome);
    return outcome;
}

}  // namespace kelmora
