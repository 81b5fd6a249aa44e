// The delaying file system the share benchmarks and tests stand on: it
// passes every call through to its source folder, counts requests, overlaps
// them (lookups in one folder too), refuses rename flags when asked to and
// holds renames until released. Needs /dev/fuse (exits 77 without).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DelayMount.h"

using kelmora::testing::DelayMount;

namespace {

std::string readAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<none>";
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

bool writeFile(const std::string& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && ok;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

class DelayFsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string source_, mountPoint_;

    // A mount of a fresh, empty source folder.
    std::unique_ptr<DelayMount> mount(const DelayMount::Options& options) {
        static int n = 0;
        ++n;
        source_ = dir_.path().toStdString() + "/source" + std::to_string(n);
        mountPoint_ = dir_.path().toStdString() + "/mount" + std::to_string(n);
        if (mkdir(source_.c_str(), 0755) != 0 || mkdir(mountPoint_.c_str(), 0755) != 0) return nullptr;
        auto m = std::make_unique<DelayMount>(KELMORA_DELAYFS, source_, mountPoint_, options);
        return m->mounted() ? std::move(m) : nullptr;
    }
    std::string inSource(const std::string& name) const { return source_ + '/' + name; }
    std::string inMount(const std::string& name) const { return mountPoint_ + '/' + name; }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Files made, written, listed, renamed and removed through the mount are
    // so in the source; the control file is in no listing.
    void passesCallsThrough() {
        auto m = mount({0});
        QVERIFY(m);
        QVERIFY(writeFile(inMount("a.txt"), "alpha"));
        QCOMPARE(readAll(inSource("a.txt")), std::string("alpha"));
        QVERIFY(writeFile(inSource("b.txt"), "beta"));
        QCOMPARE(readAll(inMount("b.txt")), std::string("beta"));
        QCOMPARE(mkdir(inMount("sub").c_str(), 0755), 0);
        QVERIFY(exists(inSource("sub")));
        QCOMPARE(symlink("a.txt", inMount("link").c_str()), 0);
        char target[16] = {};
        QCOMPARE(readlink(inSource("link").c_str(), target, sizeof target - 1), ssize_t(5));
        QCOMPARE(link(inMount("a.txt").c_str(), inMount("hard").c_str()), 0);
        QCOMPARE(readAll(inSource("hard")), std::string("alpha"));

        QCOMPARE(rename(inMount("b.txt").c_str(), inMount("c.txt").c_str()), 0);
        QVERIFY(!exists(inSource("b.txt")));
        QCOMPARE(readAll(inSource("c.txt")), std::string("beta"));
        // The flag is passed on: a taken name is refused.
        QCOMPARE(renameat2(AT_FDCWD, inMount("c.txt").c_str(), AT_FDCWD, inMount("a.txt").c_str(), RENAME_NOREPLACE),
                 -1);
        QCOMPARE(errno, EEXIST);
        QCOMPARE(unlink(inMount("hard").c_str()), 0);
        QVERIFY(!exists(inSource("hard")));

        std::vector<std::string> listed;
        DIR* d = opendir(mountPoint_.c_str());
        QVERIFY(d);
        while (const dirent* e = readdir(d)) listed.emplace_back(e->d_name);
        closedir(d);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (std::vector<std::string>{".", "..", "a.txt", "c.txt", "link", "sub"}));
    }

    // A stat of a name not seen before is one lookup; a second stat within
    // the cache time is none; a rename is counted as one.
    void countsRequests() {
        auto m = mount({0});
        QVERIFY(m);
        for (int i = 0; i < 20; ++i) QVERIFY(writeFile(inSource("f" + std::to_string(i)), ""));
        m->command("reset");
        struct stat st;
        for (int i = 0; i < 20; ++i) QCOMPARE(stat(inMount("f" + std::to_string(i)).c_str(), &st), 0);
        auto counts = m->counts();
        QCOMPARE(counts["lookup"], 20L);
        QCOMPARE(m->requests(), 20L);
        for (int i = 0; i < 20; ++i) QCOMPARE(stat(inMount("f" + std::to_string(i)).c_str(), &st), 0);
        QCOMPARE(m->requests(), 20L);
        m->command("reset");
        QCOMPARE(rename(inMount("f0").c_str(), inMount("g0").c_str()), 0);
        counts = m->counts();
        QCOMPARE(counts["rename"], 1L);
        QCOMPARE(m->requests(), 2L);  // and the lookup of the new name, not seen before
        m->command("reset");
        QCOMPARE(m->requests(), 0L);
    }

    // Cold lookups of many names of one folder, made at once, wait at the
    // file system at once, as a share answers them; the same for stats of
    // names in different folders and for listings.
    void overlapsLookupsInOneFolder() {
        DelayMount::Options options;
        options.delayUs = 50000;
        auto m = mount(options);
        QVERIFY(m);
        constexpr int kNames = 32;
        for (int i = 0; i < kNames; ++i) QVERIFY(writeFile(inSource("n" + std::to_string(i)), ""));
        m->command("reset");
        std::vector<std::thread> threads;
        std::vector<int> results(kNames, -1);
        for (int i = 0; i < kNames; ++i)
            threads.emplace_back([&, i] {
                struct stat st;
                results[size_t(i)] = stat(inMount("n" + std::to_string(i)).c_str(), &st);
            });
        for (std::thread& t : threads) t.join();
        for (int r : results) QCOMPARE(r, 0);
        const auto counts = m->counts();
        QCOMPARE(counts.at("lookup"), long(kNames));
        // Every lookup was waiting with at least half of the others.
        QVERIFY2(counts.at("in_flight_most") >= kNames / 2, std::to_string(counts.at("in_flight_most")).c_str());
    }

    // Asked to, it refuses rename flags as the NFS client does: EINVAL,
    // nothing renamed; plain renames still go through.
    void refusesRenameFlags() {
        DelayMount::Options options;
        options.delayUs = 0;
        options.refuseRenameFlags = true;
        auto m = mount(options);
        QVERIFY(m);
        QVERIFY(writeFile(inSource("a"), "a"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(renameat2(AT_FDCWD, inMount("a").c_str(), AT_FDCWD, inMount("b").c_str(), RENAME_NOREPLACE), -1);
            QCOMPARE(errno, EINVAL);
            QVERIFY(exists(inSource("a")));
            QVERIFY(!exists(inSource("b")));
        }
        QCOMPARE(rename(inMount("a").c_str(), inMount("b").c_str()), 0);
        QVERIFY(exists(inSource("b")));
        QCOMPARE(link(inMount("b").c_str(), inMount("c").c_str()), 0);
        QVERIFY(exists(inSource("c")));
    }

    // Held renames wait, counted as held, until released; then they happen.
    // The renames held by the mount, once one arrives or after 5 s.
    static long waitForHeld(const DelayMount& m) {
        for (int i = 0; i < 500 && m.counts()["held"] == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m.counts()["held"];
    }

    void holdsRenamesUntilReleased() {
        DelayMount::Options options;
        options.delayUs = 0;
        options.holdRenames = true;
        auto m = mount(options);
        QVERIFY(m);
        QVERIFY(writeFile(inSource("a"), "a"));
        int result = -2;
        std::thread renamer([&] { result = rename(inMount("a").c_str(), inMount("b").c_str()); });
        // The rename reaches the file system and waits there.
        QCOMPARE(waitForHeld(*m), 1L);
        QVERIFY(exists(inSource("a")));
        m->command("release");
        renamer.join();
        QCOMPARE(result, 0);
        QVERIFY(exists(inSource("b")));
        QCOMPARE(m->counts()["held"], 0L);
        // Holding again holds the next one.
        m->command("hold");
        std::thread again([&] { result = rename(inMount("b").c_str(), inMount("c").c_str()); });
        QCOMPARE(waitForHeld(*m), 1L);
        m->command("release");
        again.join();
        QCOMPARE(result, 0);
        QVERIFY(exists(inSource("c")));
    }
};

int main(int argc, char** argv) {
    if (!DelayMount::possible()) {
        std::fprintf(stderr, "no /dev/fuse: skipped\n");
        return 77;
    }
    QCoreApplication app(argc, argv);
    DelayFsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_delayfs.moc"
