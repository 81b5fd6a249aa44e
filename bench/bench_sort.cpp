// Sorting 100,000 rows by age ("开始排序") against a plain stable sort of the
// same ages as 64-bit numbers, measured in the same run on the same data.
//
//   bench_sort [row count]
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "filelist/FileAge.h"
#include "filelist/FileListModel.h"
#include "prep/SortByAge.h"
#include "text/ByteOps.h"

namespace {

using kelmora::AgeOrder;
using kelmora::FileRow;
using kelmora::Text;
using kelmora::bench::median;

// Ages as a load leaves them: many files made within the same second (ties),
// a few whose times could not be read, and now and then a text that is no
// number at all.
std::vector<Text> makeAges(int count) {
    // The fixed seed gives the same ages on every run, so runs can be compared on the same data.
    QRandomGenerator rng(20240601);
    std::vector<Text> ages;
    ages.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // kind runs from 0 to 99: 0 gives an unreadable age and 1 the text "?", each about one row
        // in a hundred; the other 98 values give a number.
        const quint32 kind = rng.bounded(100);
        if (kind == 0) {
            ages.push_back(kelmora::ToText(kelmora::kUnreadableAge));
        } else if (kind == 1) {
            ages.push_back("?");
        } else {
            // Each age is a multiple of 37 drawn from count/4 values, so each age repeats about
            // four times. With 100000 rows there are 25000 ages, from 0 to 924963.
            ages.push_back(kelmora::ToText(qint64(rng.bounded(count / 4)) * 37));
        }
    }
    return ages;
}

// A new model is filled for each timing because SortByAge changes the order of the list it is
// given.
void fill(kelmora::FileListModel& list, const std::vector<Text>& ages) {
    kelmora::RowStore rows;
    for (size_t i = 0; i < ages.size(); ++i) {
        FileRow& row = rows.emplace_back();
        row.setCell(kelmora::ColLoadedName, "file_" + kelmora::ToText(qint64(i)) + ".txt");
        row.setCell(kelmora::ColAge, ages[i]);
        row.checked = i % 3 != 0;
    }
    list.appendRows(std::move(rows));
}

// Ages are read with the same ToInteger64 the baseline keys use. Equal neighbours pass in either
// direction, so ties never fail the check.
bool inOrder(const kelmora::FileListModel& list, AgeOrder order) {
    for (int r = 1; r < list.count(); ++r) {
        const qint64 a = kelmora::ToInteger64(list.row(r - 1).sharedCell(kelmora::ColAge));
        const qint64 b = kelmora::ToInteger64(list.row(r).sharedCell(kelmora::ColAge));
        if (order == AgeOrder::Ascending ? b < a : b > a) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::vector<Text> ages = makeAges(count);
    std::vector<qint64> keys;
    keys.reserve(ages.size());
    // The texts are converted once, before any timing, so the baseline times the sort alone.
    for (const Text& a : ages) keys.push_back(kelmora::ToInteger64(a));

    std::vector<double> sortMs, baseMs;
    long checksum = 0;
    for (int round = 0; round < 10; ++round) {
        // Even rounds sort ascending and odd rounds descending, five rounds of each.
        const AgeOrder order = round % 2 ? AgeOrder::Descending : AgeOrder::Ascending;
        // Alternate which of the two goes first.
        for (int step = 0; step < 2; ++step) {
            QElapsedTimer t;
            // In round 0 the baseline runs first and in round 1 SortByAge runs first, so neither
            // always runs first.
            if ((round + step) % 2 == 0) {
                // The copy is made before the timer starts, so copying is left out of the
                // baseline.
                std::vector<qint64> k = keys;
                t.start();
                if (order == AgeOrder::Ascending) {
                    std::stable_sort(k.begin(), k.end());
                } else {
                    std::stable_sort(k.begin(), k.end(), std::greater<qint64>());
                }
                baseMs.push_back(double(t.nsecsElapsed()) / 1e6);
                // The middle key is used so that the sorted vector is read after the sort.
                checksum += long(k[k.size() / 2] & 0xff);
            } else {
                kelmora::FileListModel list;
                // Filling the model is likewise done before the timer starts.
                fill(list, ages);
                t.start();
                kelmora::SortByAge(list, kelmora::ColAge, order);
                sortMs.push_back(double(t.nsecsElapsed()) / 1e6);
                // The order is checked after the time is taken, so the check is not counted.
                if (!inOrder(list, order)) {
                    std::fprintf(stderr, "rows out of order after the sort\n");
                    return 1;
                }
            }
        }
    }

    // Each median is taken over ten timings, five per direction.
    const double b = median(baseMs), s = median(sortMs);
    std::printf("rows: %d (checksum %ld), %zu rounds each, both directions\n", count, checksum, sortMs.size());
    std::printf("std::stable_sort of the ages (baseline): %8.2f ms (fastest %.2f)\n", b,
                *std::min_element(baseMs.begin(), baseMs.end()));
    std::printf("SortByAge on the list:                   %8.2f ms (fastest %.2f)\n", s,
                *std::min_element(sortMs.begin(), sortMs.end()));
    // Above 1 means SortByAge is slower: for example, 12 ms against 4 ms prints 3.0.
    std::printf("ratio: %.1f\n", s / b);
    return 0;
}
