// Loading and renaming on a share: a folder mounted through kelmora_delayfs,
// every request answered after a set delay (1 ms: a share on a local
// network). Each figure stands beside bare C loops on the same mount in the
// same run: readdir + statx one entry at a time and with 64 in flight for
// the load, a renameat2 loop one file at a time for the renames (a plain,
// replacing rename loop where the mount refuses the no-replace flag; the
// same loop over files spread over 8 folders, and over folders of 10 files,
// for renames in lanes). Every
// measurement starts with the kernel knowing nothing of the files (a fresh
// mount, or its names and attributes let expire). A drop of every file of
// the folder stands beside the same listing floor. The mount's counters
// give the requests (round trips) per file. Needs /dev/fuse (root).
//
//   bench_share [--delay-us N] [file count ...]     defaults: 1000, 2000 10000
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "DelayMount.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"

using namespace kelmora;
using namespace kelmora::bench;
using kelmora::testing::DelayMount;

namespace {

long delayUs = 1000;
// How long the mount lets the kernel keep names and attributes.
constexpr double kCacheSeconds = 1.0;

// readdir + statx of every entry, `inFlight` statx calls at a time.
long bareListing(const std::string& folder, int inFlight) {
    DIR* d = opendir(folder.c_str());
    if (!d) return -1;
    const int fd = dirfd(d);
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
    std::atomic<size_t> next{0};
    std::atomic<long> found{0};
    const auto work = [&] {
        for (size_t i = next++; i < names.size(); i = next++) {
            struct statx st {};
            if (statx(fd, names[i].c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &st) == 0 &&
                !S_ISDIR(st.stx_mode))
                ++found;
        }
    };
    if (inFlight <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < inFlight; ++t) threads.emplace_back(work);
        for (std::thread& t : threads) t.join();
    }
    closedir(d);
    return found;
}

// Renames each file, one at a time, from one name to the other, in the
// folders open as `fds` (the file's folder by `folderOf`); with the
// no-replace flag, or plainly (replacing). The count renamed.
long bareRenames(const std::vector<int>& fds, const std::vector<int>& folderOf, const std::vector<std::string>& from,
                 const std::vector<std::string>& to, bool flag) {
    long n = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        const int fd = fds[size_t(folderOf[i])];
        n += (flag ? renameat2(fd, from[i].c_str(), fd, to[i].c_str(), RENAME_NOREPLACE)
                   : renameat(fd, from[i].c_str(), fd, to[i].c_str())) == 0;
    }
    return n;
}

long countStatus(const FileListModel& list, const char* status) {
    const Text s = lit(status);
    long n = 0;
    for (int r = 0; r < list.count(); ++r) n += list.row(r).cell(ColStatus) == s;
    return n;
}

struct Figure {
    double ms = 0;
    double perFile = 0;  // requests per file
};

// The files, in `folders` subfolders of the mount (folder after folder)
// or in the mount itself.
class Share {
public:
    Share(const std::string& program, int files, int folders = 1) : files_(files) {
        source_ = makeFolder("/dev/shm", "kelmora-share-src");
        mountPoint_ = makeFolder("/dev/shm", "kelmora-share-mnt");
        for (int f = 0; f < folders; ++f) {
            subfolders_.push_back(folders == 1 ? std::string() : "/folder" + std::to_string(f));
            mkdir((source_ + subfolders_.back()).c_str(), 0755);
        }
        for (int i = 0; i < files; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "document_%06d.txt", i);
            names_.emplace_back(name);
            prefixed_.push_back(std::string("p_") + name);
            folderOf_.push_back(int(qint64(i) * folders / files));
            createFile((source_ + subfolders_[size_t(folderOf_.back())] + '/' + name).c_str());
        }
        program_ = program;
    }
    ~Share() {
        closeFolders();
        mount_.reset();
        std::system(("rm -rf '" + source_ + "' '" + mountPoint_ + "'").c_str());
    }

    // A fresh mount: the kernel knows nothing of the files.
    bool remount(bool refuseRenameFlags = false) {
        closeFolders();
        mount_.reset();
        DelayMount::Options options;
        options.delayUs = delayUs;
        options.cacheSeconds = kCacheSeconds;
        options.refuseRenameFlags = refuseRenameFlags;
        mount_ = std::make_unique<DelayMount>(program_, source_, mountPoint_, options);
        if (!mount_->mounted()) return false;
        for (const std::string& sub : subfolders_)
            fds_.push_back(open((mountPoint_ + sub).c_str(), O_PATH | O_DIRECTORY));
        return true;
    }
    // The kernel's names and attributes expire: its next look at each file
    // is a request again.
    void letExpire() const { std::this_thread::sleep_for(std::chrono::duration<double>(kCacheSeconds + 0.2)); }

    template <typename F>
    Figure measure(F&& what) {
        mount_->command("reset");
        QElapsedTimer t;
        t.start();
        what();
        Figure f;
        f.ms = msSince(t);
        f.perFile = double(mount_->requests()) / files_;
        return f;
    }

    // The bare loop over every file: out to the prefixed names, or back.
    long bareRenames(bool out, bool flag) const {
        return ::bareRenames(fds_, folderOf_, out ? names_ : prefixed_, out ? prefixed_ : names_, flag);
    }
    // The rows a drop of every file gives (folder after folder: the
    // inodes the journal's record takes from the rows), previewed with the
    // prefix; then the kernel's names expire.
    bool dropAll(FileListModel& list, UiPort& ui) const {
        QList<QByteArray> paths;
        for (size_t i = 0; i < names_.size(); ++i)
            paths << QByteArray::fromStdString(mountPoint_ + subfolders_[size_t(folderOf_[i])] + '/' + names_[i]);
        LoadDropped(list, ui, paths);
        for (int r = 0; r < list.count(); ++r) {
            FileRow& row = list.row(r);
            row.setCell(ColNewName, "p_" + row.cell(ColCurrentName).toByteArray());
        }
        list.cellsChanged(ColNewName, ColNewName);
        letExpire();
        return list.count() == files_;
    }

    const std::string& path() const { return mountPoint_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    void closeFolders() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
        fds_.clear();
    }

    int files_;
    std::string program_, source_, mountPoint_;
    std::vector<std::string> subfolders_;  // "" or "/folderN"
    std::vector<std::string> names_, prefixed_;
    std::vector<int> folderOf_;  // per file, an index in subfolders_
    std::vector<int> fds_;       // per subfolder, open on the mount
    std::unique_ptr<DelayMount> mount_;
};

void print(const char* what, const Figure& f, const Figure* base = nullptr, const char* goal = nullptr) {
    std::printf("  %-44s %9.1f ms  %5.2f req/file", what, f.ms, f.perFile);
    if (base) std::printf("  ratio %.2f", f.ms / base->ms);
    if (goal) std::printf(" (goal <= %s)", goal);
    std::printf("\n");
}

bool runSize(int n) {
    Share share(KELMORA_DELAYFS, n);
    const QByteArray folder = QByteArray::fromStdString(share.path()) + '/';
    NullUi ui;
    std::printf("%d files, %ld us per request\n", n, delayUs);

    // Loads: the best of a few rounds, each on a fresh mount (one round of
    // the slow one-at-a-time listing for big folders).
    Figure one{1e300, 0}, many{1e300, 0}, load{1e300, 0}, drop{1e300, 0};
    QList<QByteArray> dropped;
    for (const std::string& name : share.names()) dropped << folder + QByteArray::fromStdString(name);
    const auto best = [](Figure& b, const Figure& f) {
        if (f.ms < b.ms) b = f;
    };
    const int rounds = 3;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        if (round == 0 || n < 5000) {
            if (!share.remount()) return false;
            best(one, share.measure([&] { ok &= bareListing(share.path(), 1) == n; }));
        }
        if (!share.remount()) return false;
        best(many, share.measure([&] { ok &= bareListing(share.path(), 64) == n; }));
        if (!share.remount()) return false;
        FileListModel list;
        best(load, share.measure([&] { LoadFolder(list, ui, folder); }));
        ok &= list.count() == n;
        if (!share.remount()) return false;
        best(drop, share.measure([&] { LoadDropped(list, ui, dropped); }));
        ok &= list.count() == n;
    }
    print("readdir + statx, one at a time", one);
    print("readdir + statx, 64 in flight (floor)", many);
    print("LoadFolder", load, &many, "2");
    print("LoadDropped, every file of the folder", drop, &many);
    std::printf("  one at a time / 64 in flight: %.1fx\n", one.ms / many.ms);

    // Renames: out with a prefix and back, bare and through the commands.
    // Where the no-replace flag is refused (as the NFS client refuses it),
    // beside plain replacing renames, the least a rename costs there. With
    // the files in eight folders (as a drop of them gives its rows), beside
    // the same bare loop one file at a time.
    const auto renames = [&](Share& on, bool refuseFlags, const char* bare, const char* goal) {
        if (!on.remount(refuseFlags)) return false;
        const Figure bareOut = on.measure([&] { ok &= on.bareRenames(true, !refuseFlags) == n; });
        on.letExpire();
        const Figure bareBack = on.measure([&] { ok &= on.bareRenames(false, !refuseFlags) == n; });
        if (!on.remount(refuseFlags)) return false;
        FileListModel list;
        ok &= on.dropAll(list, ui);
        const Figure apply = on.measure([&] { ApplyNewNames(list, ui); });
        ok &= countStatus(list, "成功") == n;
        on.letExpire();
        const Figure restore = on.measure([&] { RestoreLoadedNames(list, ui); });
        ok &= countStatus(list, "还原成功") == n;
        print((std::string(bare) + ", out").c_str(), bareOut);
        print("ApplyNewNames", apply, &bareOut, goal);
        print((std::string(bare) + ", back").c_str(), bareBack);
        print("RestoreLoadedNames", restore, &bareBack, goal);
        return true;
    };
    if (!renames(share, false, "bare renameat2 loop, one at a time", "0.8")) return false;
    std::printf("  the no-replace flag refused:\n");
    if (!renames(share, true, "plain rename loop, one at a time", "1.5")) return false;
    std::printf("  the files in 8 folders:\n");
    Share folders(KELMORA_DELAYFS, n, 8);
    if (!renames(folders, false, "bare renameat2 loop, one at a time", "0.25")) return false;
    std::printf("  the files in %d folders of 10 (the bare loop opens them before it is timed):\n", n / 10);
    Share tens(KELMORA_DELAYFS, n, n / 10);
    if (!renames(tens, false, "bare renameat2 loop, one at a time", nullptr)) return false;
    if (!ok) std::printf("  WARNING: some loads or renames went wrong; the figures are not comparable\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!DelayMount::possible()) {
        std::fprintf(stderr, "needs /dev/fuse\n");
        return 1;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--delay-us" && i + 1 < argc)
            delayUs = std::atol(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {2000, 10000};
    for (int n : sizes)
        if (!runSize(n)) {
            std::fprintf(stderr, "could not mount kelmora_delayfs\n");
            return 1;
        }
    return 0;
}
