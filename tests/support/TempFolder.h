#pragma once
// A temporary folder of its own for each test, worked in the file system's
// bytes: names are never decoded, so a name that is not valid UTF-8 is made
// and read back as it is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace kelmora::test {

// Name (raw bytes) -> content of every entry of a folder; what cannot be
// read (a subfolder) reads as "<unreadable>".
using Snapshot = QMap<QByteArray, QByteArray>;

class Folder {
public:
    Folder() { QVERIFY(dir_.isValid()); }

    // The folder's path, with no '/' at its end.
    QByteArray path() const { return QFile::encodeName(dir_.path()); }
    // The path of a name in the folder; pathOf("") is the folder's path with
    // its '/', as the rows of a load hold it.
    QByteArray pathOf(const QByteArray& name) const { return path() + '/' + name; }

    // Writes a file whose content is its own name, so every content is unique.
    void add(const QByteArray& name) const { write(name, "content of " + name); }
    void write(const QByteArray& name, const QByteArray& content) const {
        const QByteArray p = pathOf(name);
        const int fd = ::open(p.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, p.constData());
        const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
        ::close(fd);
        QCOMPARE(written, ssize_t(content.size()));
    }
    // An empty file; fails when the name is taken.
    void file(const QByteArray& name) const {
        const int fd = ::open(pathOf(name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY2(fd >= 0, pathOf(name).constData());
        ::close(fd);
    }
    void folder(const QByteArray& name) const { QCOMPARE(::mkdir(pathOf(name).constData(), 0755), 0); }
    void link(const QByteArray& name, const QByteArray& target) const {
        QCOMPARE(::symlink(target.constData(), pathOf(name).constData()), 0);
    }
    void fifo(const QByteArray& name) const { QCOMPARE(::mkfifo(pathOf(name).constData(), 0644), 0); }

    // Whether the folder holds an entry of that name (a path below it).
    bool holds(const QByteArray& name) const { return ::access(pathOf(name).constData(), F_OK) == 0; }

    // Listed with readdir and read with open/read, so that no name is
    // skipped or decoded.
    Snapshot snapshot() const {
        Snapshot files;
        DIR* d = opendir(path().constData());
        if (!d) return files;
        while (const dirent* e = readdir(d)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..") continue;
            files[name] = read(name);
        }
        closedir(d);
        return files;
    }

private:
    QByteArray read(const QByteArray& name) const {
        const int fd = ::open(pathOf(name).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return "<unreadable>";
        QByteArray content;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, n);
        ::close(fd);
        return n < 0 ? QByteArray("<unreadable>") : content;
    }

    QTemporaryDir dir_;
};

}  // namespace kelmora::test
