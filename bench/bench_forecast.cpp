// The apply forecast over 100,000 checked rows of one folder, against the
// bare cost of what it must do at least: list the folder once and put every
// name into a hash set, measured in the same run over the same folder in
// memory (tmpfs). Measured twice: reading the folder afresh (after a
// preview), and with the folder kept from the last forecast (a change of
// check marks: one stat of the folder instead of a listing).
//
//   bench_forecast [file count] [folder to create the test folder in]
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "BenchSupport.h"
#include "apply/ApplyForecast.h"
#include "apply/ForecastCache.h"
#include "filelist/FileListModel.h"
#include "filelist/Load.h"
#include "filelist/LoadRows.h"

using namespace kelmora;
using namespace kelmora::bench;

namespace {

size_t bareListing(const std::string& folder) {
    std::unordered_set<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return 0;
    while (const dirent* e = readdir(d)) names.emplace(e->d_name);
    closedir(d);
    return names.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string base = argc > 2 ? argv[2] : "/dev/shm";
    std::string folder = makeFolder(base, "kelmora-forecast");
    if (folder.empty()) return 1;
    folder += '/';

    FileListModel list;
    RowStore rows;
    const Text folderText = *fromFileName(folder.data(), qsizetype(folder.size()));
    load::RowMaker maker;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "第%02d集 photo_%06d.jpg", i % 100, i);
        const std::string path = folder + name;
        if (!createFile(path.c_str())) return 1;
        // Filled as a load fills it, then previewed.
        const QByteArrayView bytes(name);
        FileRow& row = rows.emplace_back();
        maker.fill(row, folderText, *fromFileName(bytes.data(), bytes.size()), bytes, 0);
        row.setCell(ColNewName, "new_" + row.cell(ColCurrentName).toByteArray());
        row.checked = true;
    }
    list.appendRows(std::move(rows));
    recordLoadedFolder(list, folderText, QByteArray::fromStdString(folder));

    // A folder is kept only once its last change has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    ForecastCache cache;
    cache.read(planApply(list), false);
    // A forecast as the window makes one: the apply's plan, its folders read
    // (afresh, or kept when unchanged), the walk, and the marks stored.
    const auto forecast = [&list](ForecastCache& folders, bool reuse) {
        const RenamePlan plan = planApply(list);
        return storeApplyProblems(list, rowProblems(plan, forecastPlan(plan, folders.read(plan, reuse))));
    };

    std::vector<double> bare, fresh, warm;
    int failing = -1, failingWarm = -1;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const size_t n = bareListing(folder);
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
        if (n == 0) return 1;
        t.restart();
        ForecastCache afresh;
        failing = forecast(afresh, false);
        fresh.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // As the window does after a change of check marks.
        failingWarm = forecast(cache, true);
        warm.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double b = median(bare), f = median(fresh), w = median(warm);
    std::printf("rows: %d, rows that would fail: %d (warm: %d)\n", count, failing, failingWarm);
    std::printf("bare listing into a hash set:    %8.1f ms\n", b);
    std::printf("apply forecast, folder read:     %8.1f ms   ratio %.2f\n", f, f / b);
    std::printf("apply forecast, folder kept:     %8.1f ms   ratio %.2f   (listings: %d, before the rounds)\n", w,
                w / b, cache.reads());

    const std::string cleanup = "rm -rf '" + folder + "'";
    return std::system(cleanup.c_str()) == 0 && failing == 0 && failingWarm == 0 ? 0 : 1;
}
