// Renaming 100,000 files in a tmpfs folder: ApplyNewNames (a prefix job) and
// RestoreLoadedNames (back again), each beside a bare renameat2 loop over the
// same files in the same run, and beside perl's rename doing the prefix job
// when perl is installed.
//
//   bench_rename [files] [folder-parent]     defaults: 100000 /dev/shm
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "apply/ApplyNewNames.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"

using namespace kelmora;
using namespace kelmora::bench;

namespace {

// Renames every file from one list of paths to the other; false on any failure.
bool bareLoop(const std::vector<QByteArray>& from, const std::vector<QByteArray>& to) {
    bool ok = true;
    for (size_t i = 0; i < from.size(); ++i)
        ok &= ::renameat2(AT_FDCWD, from[i].constData(), AT_FDCWD, to[i].constData(), RENAME_NOREPLACE) == 0;
    return ok;
}

void fillList(FileListModel& list, const QByteArray& folder, int n) {
    list.deleteAllRows();
    // Filled as a load fills them, then previewed.
    RowStore rows;
    load::RowMaker maker;
    for (int i = 0; i < n; ++i) {
        FileRow& r = rows.emplace_back();
        const QByteArray name = "f" + QByteArray::number(i).rightJustified(6, '0') + ".dat";
        maker.fill(r, folder, name, name, 0);
        // The inode a load notes (the journal's identity of the file).
        struct stat info;
        if (::stat((folder + name).constData(), &info) == 0) r.inode = info.st_ino;
        r.setCell(ColNewName, "p_" + r.cell(ColCurrentName).toByteArray());
        r.checked = true;
    }
    list.appendRows(std::move(rows));
    recordLoadedFolder(list, folder, folder);
}

bool allStatus(const FileListModel& list, const char* status) {
    const Text s = lit(status);
    for (int r = 0; r < list.count(); ++r)
        if (list.row(r).cell(ColStatus) != s) return false;
    return true;
}

// System calls that succeed at once without touching anything: what the
// commands cost on their own.
class NoSystem : public RenameSystem {
public:
    int renameat2(int, const char*, int, const char*, unsigned int) override { return 0; }
    int linkat(int, const char*, int, const char*, int) override { return 0; }
    int unlinkat(int, const char*, int) override { return 0; }
    int fstatat(int, const char*, struct stat*, int) override { return 0; }
    int renameat(int, const char*, int, const char*) override { return 0; }
    int openat(int, const char*, int, mode_t) override { return errno = EPERM, -1; }
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string parent = argc > 2 ? argv[2] : "/dev/shm";
    const std::string made = makeFolder(parent, "kelmora-bench");
    if (made.empty()) return 1;
    const QByteArray folder = QByteArray::fromStdString(made) + '/';

    std::vector<QByteArray> plain, prefixed;
    for (int i = 0; i < n; ++i) {
        const QByteArray base = "f" + QByteArray::number(i).rightJustified(6, '0') + ".dat";
        plain.push_back(folder + base);
        prefixed.push_back(folder + "p_" + base);
        if (!createFile(plain.back().constData())) return 1;
    }
    std::printf("%d files in %s\n", n, folder.constData());

    bench::NullUi ui;
    FileListModel list;
    double bareOut = 1e300, bareBack = 1e300, applyMs = 1e300, restoreMs = 1e300;
    bool ok = true;
    // Each figure is the best of five rounds; the order within a round
    // alternates so that neither side always meets a freshly changed folder.
    QElapsedTimer t;
    const auto bare = [&](bool out) {
        t.start();
        ok &= out ? bareLoop(plain, prefixed) : bareLoop(prefixed, plain);
        double& best = out ? bareOut : bareBack;
        best = std::min(best, msSince(t));
    };
    const auto apply = [&] {
        fillList(list, folder, n);
        t.start();
        ApplyNewNames(list, ui);
        applyMs = std::min(applyMs, msSince(t));
        ok &= allStatus(list, "成功") && ::access(prefixed.back().constData(), F_OK) == 0;
    };
    const auto restore = [&] {
        t.start();
        RestoreLoadedNames(list, ui);
        restoreMs = std::min(restoreMs, msSince(t));
        ok &= allStatus(list, "还原成功") && ::access(plain.back().constData(), F_OK) == 0;
    };
    for (int round = 0; round < 5; ++round) {
        if (round % 2 == 0) {
            bare(true), bare(false), apply(), restore();
        } else {
            apply(), bare(false), bare(true), restore();  // the list still says p_*
        }
    }
    double applyAlone = 1e300, restoreAlone = 1e300;
    NoSystem noSystem;
    for (int round = 0; round < 3; ++round) {
        fillList(list, folder, n);
        t.start();
        ApplyNewNames(list, ui, noSystem);
        applyAlone = std::min(applyAlone, msSince(t));
        t.start();
        RestoreLoadedNames(list, ui, noSystem);
        restoreAlone = std::min(restoreAlone, msSince(t));
    }

    if (!ok) std::printf("WARNING: some renames failed; the figures are not comparable\n");

    std::printf("bare renameat2 loop, prefix      %9.1f ms\n", bareOut);
    std::printf("ApplyNewNames, prefix            %9.1f ms   ratio %.2f (goal <= 1.3)\n", applyMs, applyMs / bareOut);
    std::printf("bare renameat2 loop, back        %9.1f ms\n", bareBack);
    std::printf("RestoreLoadedNames, back         %9.1f ms   ratio %.2f (goal <= 1.3)\n", restoreMs,
                restoreMs / bareBack);

    std::printf("ApplyNewNames without the system calls      %9.1f ms\n", applyAlone);
    std::printf("RestoreLoadedNames without the system calls %9.1f ms\n", restoreAlone);

    if (std::system("command -v perl >/dev/null 2>&1") == 0) {
        // The same prefix job in perl, timed inside perl around its rename loop
        // (a plain, replacing rename: perl has no other).
        const std::string script =
            "perl -MTime::HiRes=time -e 'my $d=shift; opendir(my $h,$d) or die; "
            "my @f=grep { /^f/ } readdir $h; my $t=time; my $bad=0; "
            "for (@f) { rename(\"$d/$_\", \"$d/p_$_\") or $bad++ } "
            "printf(\"%.1f %d\\n\", (time-$t)*1000, $bad)' '" +
            made + "'";
        FILE* p = ::popen(script.c_str(), "r");
        double perlMs = 0;
        int bad = -1;
        if (p && std::fscanf(p, "%lf %d", &perlMs, &bad) == 2 && bad == 0)
            std::printf("perl rename loop, prefix         %9.1f ms   ApplyNewNames is %.2fx faster\n", perlMs,
                        perlMs / applyMs);
        else
            std::printf("perl rename loop: did not run cleanly\n");
        if (p) ::pclose(p);
        for (int i = 0; i < n; ++i) ::unlink(prefixed[size_t(i)].constData());
    } else {
        std::printf("perl rename loop: skipped, perl is not installed\n");
    }

    for (int i = 0; i < n; ++i) ::unlink(plain[size_t(i)].constData());
    ::rmdir(made.c_str());
    return ok ? 0 : 1;
}
