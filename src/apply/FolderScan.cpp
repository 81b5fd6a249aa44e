#include "apply/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include "apply/FolderState.h"

namespace kelmora {
namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool hasAsciiLetter(QByteArrayView utf8) {
    return std::any_of(utf8.begin(), utf8.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

}  // namespace

FolderStamp FolderStamp::of(const struct stat& info) {
    return FolderStamp{FolderId{info.st_dev, info.st_ino}, info.st_mtim, info.st_ctim};
}

bool operator==(const FolderStamp& a, const FolderStamp& b) {
    return a.id == b.id && sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

QByteArray flipAsciiCase(const QByteArray& utf8) {
    QByteArray flipped = utf8;
    for (char& c : flipped)
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') c ^= 0x20;
    return flipped;
}

std::optional<QByteArray> caseProbeName(const NameSet& names) {
    std::optional<QByteArray> probe;
    names.forEach([&](QByteArrayView name) {
        if (!probe && hasAsciiLetter(name) && !names.contains(flipAsciiCase(name.toByteArray())))
            probe = name.toByteArray();
    });
    return probe;
}

std::optional<NameInfo> FolderScan::lookUpOne(int dirFd, const QByteArray& name) {
    if (name.isEmpty() || name.contains('/')) return std::nullopt;
    struct stat info;
    if (fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return NameInfo{FileId{info.st_dev, info.st_ino}, info.st_uid, info.st_nlink};
}

void FolderScan::decideCase(int dirFd, const QByteArray& probe) {
    // The name with its letter case flipped leads to the same file only
    // where the folder ignores case: elsewhere it is absent or another file.
    // In a listed folder the flipped name is no entry (see caseProbeName), so
    // whatever it leads to is the probe's own entry: some file systems (FUSE
    // ones among them) number one file anew for each spelling.
    const std::optional<NameInfo> other = lookUpOne(dirFd, flipAsciiCase(probe));
    if (listed) {
        ignoresCase = other.has_value();
        return;
    }
    const std::optional<NameInfo> named = lookUpOne(dirFd, probe);
    ignoresCase = named && other && named->file == other->file;
}

FolderScan FolderScan::read(int dirFd, uid_t caller) {
    FolderScan scan;
    clock_gettime(CLOCK_REALTIME, &scan.began);
    scan.caller = caller;
    struct stat info;
    if (fstat(dirFd, &info) == 0) {
        scan.stamp = FolderStamp::of(info);
        scan.ownFilesOnly = (info.st_mode & S_ISVTX) && caller != 0 && caller != info.st_uid;
    }
    scan.writable = faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    scan.rules = rulesOfFolder(dirFd);
    scan.ignoresCase = scan.rules.ignoresCase;

    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return scan;  // names are looked up one by one (lookUp)
    }
    scan.listed = true;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        scan.names.insert(QByteArrayView(name));
    }
    closedir(dir);
    scan.names.squeeze();

    if (scan.ignoresCase.has_value()) {
        // The type told.
    } else if (const std::optional<QByteArray> probe = caseProbeName(scan.names)) {
        scan.decideCase(dirFd, *probe);
    }
    // Without a name to ask about, nothing of ours can tell the difference
    // by ASCII letters: compare names as they are.
    if (!scan.ignoresCase.has_value()) scan.ignoresCase = false;
    if (*scan.ignoresCase) {
        NameSet keyed;
        keyed.reserve(scan.names.size(), 0);
        scan.names.forEach([&](QByteArrayView name) { keyed.insert(nameKey(name.toByteArray(), true)); });
        keyed.squeeze();
        scan.names = std::move(keyed);
    }
    return scan;
}

void FolderScan::lookUp(int dirFd, const QList<QByteArray>& wanted) {
    for (const QByteArray& name : wanted)
        if (!looked.contains(name)) looked.insert(name, lookUpOne(dirFd, name).has_value());
    if (ignoresCase.has_value()) return;
    for (auto i = looked.cbegin(); i != looked.cend(); ++i) {
        if (!i.value()) continue;
        if (hasAsciiLetter(i.key())) {
            decideCase(dirFd, i.key());
            return;
        }
    }
}

}  // namespace kelmora
