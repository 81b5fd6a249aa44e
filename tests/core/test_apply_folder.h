#pragma once
// A real temporary folder for the renaming tests, and a fake of the system
// calls the rename is built from, so that tests reach every fallback.
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "apply/RenameFile.h"
#include "filelist/FileListModel.h"
#include "filelist/NameSplit.h"

namespace kelmora::test {

// File name (raw bytes) -> content, read with readdir so that no name is
// skipped or decoded.
using Snapshot = QMap<QByteArray, QByteArray>;

class Folder {
public:
    Folder() { QVERIFY(dir_.isValid()); }

    // The folder's path with its trailing '/', UTF-8.
    QByteArray path() const { return QFile::encodeName(dir_.path()) + '/'; }
    QByteArray pathOf(const QByteArray& name) const { return path() + name; }

    // Writes a file whose content is its own name, so every content is unique.
    void add(const QByteArray& name) { write(name, "content of " + name); }
    void write(const QByteArray& name, const QByteArray& content) const {
        QFile f(QFile::decodeName(pathOf(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    Snapshot snapshot() const {
        Snapshot files;
        DIR* d = opendir(path().constData());
        if (!d) return files;
        while (dirent* e = readdir(d)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..") continue;
            QFile f(QFile::decodeName(pathOf(name)));
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        closedir(d);
        return files;
    }

private:
    QTemporaryDir dir_;
};

// The same files with the same bytes: nothing lost, nothing duplicated.
inline bool sameContents(const Snapshot& before, const Snapshot& after) {
    QList<QByteArray> a = before.values(), b = after.values();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Appends a checked row for each name, filled as a load fills it.
inline void loadRows(FileListModel& list, const Folder& folder, const QList<QByteArray>& names) {
    std::vector<FileRow> rows;
    for (const QByteArray& utf8 : names) {
        const Text name = *fromFileName(utf8);
        const SplitName split = splitName(name);
        FileRow row;
        row.cells[ColCurrentName] = split.base;
        row.cells[ColExtension] = split.extension;
        row.cells[ColLoadedName] = name;
        row.cells[ColFolder] = *fromFileName(folder.path());
        row.cells[ColAge] = "0";
        row.checked = true;
        rows.push_back(std::move(row));
    }
    list.appendRows(std::move(rows));
}

// System calls that do what the real ones do unless a test tells one of them
// to fail with a given errno; counts the calls.
struct FakeSystem {
    int renameat2Error = 0, linkError = 0, unlinkError = 0, lstatError = 0;
    int renameat2Calls = 0, linkCalls = 0, unlinkCalls = 0, lstatCalls = 0, renameCalls = 0;

    static FakeSystem& now() {
        static FakeSystem fake;
        return fake;
    }
    static const RenameSystem& calls() {
        static const RenameSystem table{
            [](int a, const char* b, int c, const char* d, unsigned int f) {
                ++now().renameat2Calls;
                return now().renameat2Error ? (errno = now().renameat2Error, -1)
                                            : realRenameSystem().renameat2(a, b, c, d, f);
            },
            [](const char* a, const char* b) {
                ++now().linkCalls;
                return now().linkError ? (errno = now().linkError, -1) : realRenameSystem().link(a, b);
            },
            [](const char* a) {
                // Only the first unlink fails: the one that drops the old name.
                ++now().unlinkCalls;
                if (now().unlinkError && now().unlinkCalls == 1) return errno = now().unlinkError, -1;
                return realRenameSystem().unlink(a);
            },
            [](const char* a, struct stat* s) {
                ++now().lstatCalls;
                return now().lstatError ? (errno = now().lstatError, -1) : realRenameSystem().lstat(a, s);
            },
            [](const char* a, const char* b) {
                ++now().renameCalls;
                return realRenameSystem().rename(a, b);
            },
        };
        return table;
    }
    // Starts a test with every call real and every count at 0.
    static void reset() { now() = FakeSystem(); }
};

}  // namespace kelmora::test
