// Loading a folder of 100,000 files against the bare cost of listing it and
// reading every entry's times (readdir + statx), measured in the same run over
// the same folder in memory (tmpfs).
//
//   bench_load [file count] [folder to create the test folder in]
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"

using kelmora::bench::createFile;
using kelmora::bench::makeFolder;
using kelmora::bench::median;

namespace {

// What any loader must do at least: list the folder and read each entry's times.
long bareListing(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return -1;
    const int fd = dirfd(d);
    long n = 0;
    while (const dirent* e = readdir(d)) {
        struct statx st {};
        if (statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &st) == 0 &&
            !S_ISDIR(st.stx_mode)) {
            n += long(st.stx_btime.tv_sec & 1) + 1;
        }
    }
    closedir(d);
    return n;
}

long minorFaults() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string base = argc > 2 ? argv[2] : "/dev/shm";
    const std::string folder = makeFolder(base, "kelmora-bench");
    if (folder.empty()) return 1;
    // Mostly plain names, one in ten Chinese (converted to the program's code page).
    std::vector<std::string> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 10 == 0) {
            std::snprintf(name, sizeof name, "照片 %06d.final.jpg", i);
        } else {
            std::snprintf(name, sizeof name, "document_%06d.txt", i);
        }
        names.emplace_back(name);
        if (!createFile((folder + '/' + name).c_str())) return 1;
    }

    std::vector<double> bare, load, faults;
    long checksum = 0;
    int rows = 0;
    kelmora::bench::NullUi ui;
    // Alternate which of the two goes first, so that neither always meets
    // the caches the other warmed.
    for (int round = 0; round < 8; ++round) {
        for (int step = 0; step < 2; ++step) {
            QElapsedTimer t;
            if ((round + step) % 2 == 0) {
                t.start();
                checksum += bareListing(folder);
                bare.push_back(double(t.nsecsElapsed()) / 1e6);
            } else {
                kelmora::FileListModel list;
                const long faultsBefore = minorFaults();
                t.start();
                kelmora::LoadFolder(list, ui, QByteArray::fromStdString(folder));
                load.push_back(double(t.nsecsElapsed()) / 1e6);
                faults.push_back(double(minorFaults() - faultsBefore));
                rows = list.count();
            }
        }
    }

    for (const std::string& n : names) ::unlink((folder + '/' + n).c_str());
    ::rmdir(folder.c_str());

    if (rows != count) {
        std::fprintf(stderr, "loaded %d rows of %d files\n", rows, count);
        return 1;
    }
    // Medians, with the fastest round of each beside them; on a busy machine
    // both move, the medians less.
    const double b = median(bare), l = median(load);
    const double bMin = *std::min_element(bare.begin(), bare.end());
    const double lMin = *std::min_element(load.begin(), load.end());
    std::printf("files: %d in %s (checksum %ld), %zu rounds each\n", count, base.c_str(), checksum, bare.size());
    std::printf("readdir + statx (baseline): %8.1f ms (fastest %.1f)\n", b, bMin);
    std::printf("LoadFolder into the list:   %8.1f ms (fastest %.1f)\n", l, lMin);
    std::printf("ratio: %.2f (fastest rounds %.2f; goal: at most 1.3)\n", l / b, lMin / bMin);
    // Rows written to memory the process has not used before cost a page
    // fault per page; rounds that reuse freed memory take none, and are the
    // fastest.
    std::printf("page faults during a load: median %.0f, fewest %.0f\n", median(faults),
                *std::min_element(faults.begin(), faults.end()));
    return 0;
}
