#pragma once
// Loaded and previewed files in a real temporary folder for the renaming
// tests, and a fake of the system calls the rename is built from, so that
// tests reach every fallback.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QMap>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>

#include "ListCells.h"
#include "LoadedRows.h"
#include "TempFolder.h"
#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"

namespace kelmora::test {

// The same files with the same bytes: nothing lost, nothing duplicated.
inline bool sameContents(const Snapshot& before, const Snapshot& after) {
    QList<QByteArray> a = before.values(), b = after.values();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Writes previewed names into column 1, from the first row on.
inline void preview(FileListModel& list, const QStringList& names) {
    for (int r = 0; r < names.size(); ++r) test::setCell(list, r, ColNewName, fromUnicode(names[r]));
}

// Writes a file for each name, loads them as checked rows and previews the
// new names.
inline void loadPreviewed(Folder& folder, FileListModel& list, const QList<QByteArray>& names,
                          const QStringList& newNames) {
    for (const QByteArray& name : names) folder.add(name);
    loadRows(list, folder, names);
    preview(list, newNames);
}

// System calls that do what the real ones do unless a test tells one of them
// to fail with a given errno; counts the calls. Names relative to a folder
// descriptor are turned into full paths first, so tests see (and adjust)
// every call by path.
//
// With ignoreCase the fake plays a folder that ignores letter case (ASCII
// letters): a path whose last part matches an entry but for case leads to
// that entry, and a no-replace rename or a link onto such a path is EEXIST.
class FakeSystem : public RenameSystem {
public:
    int renameat2Error = 0, linkError = 0, unlinkError = 0, statError = 0, openError = 0, renameError = 0;
    int renameat2Calls = 0, linkCalls = 0, unlinkCalls = 0, statCalls = 0, renameCalls = 0, openCalls = 0;
    // Call number (from 1) -> errno, for single renameat2 calls that fail.
    QMap<int, int> renameat2ErrorAt;
    bool ignoreCase = false;
    // Changes what a successful stat reports (an owner, a sticky bit).
    std::function<void(const QByteArray& path, struct stat* info)> adjustStat;
    // Runs right before a plain rename, with its target path: another
    // program at work in the folder.
    std::function<void(const QByteArray& to)> beforeRename;
    // The caller's effective user; the real one when unset.
    std::optional<uid_t> euid;
    // A batch renames in several folders at once: the fake takes one call
    // at a time, so that its counts and its failures by number stay exact.
    std::recursive_mutex oneAtATime;

    int renameat2(int a, const char* b, int c, const char* d, unsigned int f) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        const int call = ++renameat2Calls;
        if (const int error = renameat2ErrorAt.value(call, renameat2Error)) return errno = error, -1;
        const QByteArray to = pathAt(c, d);
        if (ignoreCase && exists(to)) return errno = EEXIST, -1;
        return ::renameat2(AT_FDCWD, resolve(pathAt(a, b)).constData(), AT_FDCWD, to.constData(), f);
    }
    int linkat(int a, const char* b, int c, const char* d, int f) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        ++linkCalls;
        if (linkError) return errno = linkError, -1;
        const QByteArray to = pathAt(c, d);
        if (ignoreCase && exists(to)) return errno = EEXIST, -1;
        return ::linkat(AT_FDCWD, resolve(pathAt(a, b)).constData(), AT_FDCWD, to.constData(), f);
    }
    int unlinkat(int a, const char* b, int f) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        // Only the first unlink fails: the one that drops the old name.
        ++unlinkCalls;
        if (unlinkError && unlinkCalls == 1) return errno = unlinkError, -1;
        return ::unlinkat(AT_FDCWD, resolve(pathAt(a, b)).constData(), f);
    }
    int fstatat(int a, const char* b, struct stat* s, int f) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        ++statCalls;
        if (statError) return errno = statError, -1;
        const QByteArray path = pathAt(a, b);
        const int result = ::fstatat(AT_FDCWD, resolve(path).constData(), s, f);
        if (result == 0 && adjustStat) adjustStat(path, s);
        return result;
    }
    int renameat(int a, const char* b, int c, const char* d) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        ++renameCalls;
        const QByteArray to = pathAt(c, d);
        if (beforeRename) beforeRename(to);
        if (renameError) return errno = renameError, -1;
        return ::renameat(AT_FDCWD, resolve(pathAt(a, b)).constData(), AT_FDCWD, resolve(to).constData());
    }
    int openat(int a, const char* b, int f, mode_t m) override {
        const std::lock_guard<std::recursive_mutex> lock(oneAtATime);
        ++openCalls;
        if (openError) return errno = openError, -1;
        const QByteArray path = pathAt(a, b);
        if (ignoreCase && (f & O_EXCL) && exists(path)) return errno = EEXIST, -1;
        return ::openat(AT_FDCWD, path.constData(), f, m);
    }
    uid_t geteuid() override { return euid.value_or(::geteuid()); }

private:
    // The full path of a name relative to a folder descriptor.
    static QByteArray pathAt(int dirFd, const char* name) {
        QByteArray n(name);
        if (dirFd == AT_FDCWD || n.startsWith('/')) return n;
        if (n.startsWith("./")) n = n.mid(2);
        char folder[4096];
        const ssize_t size =
            readlink(("/proc/self/fd/" + QByteArray::number(dirFd)).constData(), folder, sizeof folder);
        if (size <= 0) return n;
        return QByteArray(folder, int(size)) + '/' + n;
    }

    // Where a path leads: with ignoreCase, to the entry of its folder whose
    // name matches but for ASCII letter case (an exact match first).
    QByteArray resolve(const QByteArray& path) const {
        if (!ignoreCase) return path;
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray("./") : path.left(slash + 1);
        const QByteArray name = path.mid(slash + 1);
        QByteArray found = path;
        if (DIR* d = opendir(folder.constData())) {
            while (const dirent* e = readdir(d)) {
                const QByteArray entry(e->d_name);
                if (entry == name) {
                    found = path;
                    break;
                }
                if (entry.compare(name, Qt::CaseInsensitive) == 0) found = folder + entry;
            }
            closedir(d);
        }
        return found;
    }
    bool exists(const QByteArray& path) const {
        struct stat info;
        return lstat(resolve(path).constData(), &info) == 0;
    }
};

}  // namespace kelmora::test
