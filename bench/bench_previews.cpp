// Each rename preview over a list of 100,000 checked rows, beside a bare copy
// of column 0 into column 1 over the same rows, measured in the same run.
// Names are about 20 characters: ASCII, Chinese, and the two mixed.
//
//   bench_previews [rows] [only the previews whose label holds this text]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "filelist/FileListModel.h"
#include "rules/AddPreview.h"
#include "rules/DeletePreview.h"
#include "rules/NumberingPreview.h"
#include "rules/ReplacePreview.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::bench;

namespace {

// Builds the rows in one store: row r takes pattern r % 4 and the number r % 10000; since 10000 is
// a multiple of 4, row r and row r + 10000 get the same name, so 100,000 rows hold ten copies of
// each of 10,000 names.
void fill(FileListModel& list, int rows) {
    const char* const patterns[] = {
        "IMG_2023%04d_holiday",   // ASCII
        "第%02d集 旅行照片合集",  // Chinese
        "旅行照片 Travel_%05d",   // mixed
        "Report_项目总结_v%d",    // mixed
    };
    RowStore out;
    for (int r = 0; r < rows; ++r) {
        char buf[64];
        // The widths in the patterns are minimums, so row 9999 formats "第9999集 旅行照片合集"; snprintf
        // cuts any name at 63 bytes.
        std::snprintf(buf, sizeof buf, patterns[r % 4], r % 10000);
        FileRow& row = out.emplace_back();
        // Only the current name and the check mark are set, so every preview works on names alone.
        row.setCell(ColCurrentName, lit(buf));
        row.checked = true;
    }
    list.appendRows(std::move(out));
}

// An odd count, so each median is the middle round itself, not the mean of two.
constexpr int kRounds = 15;

// Column 1 as after loading, before each timed run.
void clearColumn(FileListModel& list) {
    // Empties the new-name column of every row, so that every timed run starts from the same
    // state.
    for (int r = 0; r < list.count(); ++r) list.row(r).setCell(ColNewName, Text());
}

// CPU time of this thread, so that time spent waiting for a core on a busy
// machine counts for neither side.
double threadMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds to milliseconds: 2 s and 500,000,000 ns give 2500 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The thread CPU time the call took, in milliseconds.
double runMs(const std::function<void()>& run) {
    const double start = threadMs();
    run();
    return threadMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // With no second argument the filter is empty, and strstr finds an empty string in every
    // label, so every preview runs.
    const char* only = argc > 2 ? argv[2] : "";
    FileListModel list;
    fill(list, rows);
    bench::NullUi ui;

    // The baseline: one cell copy per row, then a single cellsChanged for the column after the
    // loop.
    const auto copy = [&] {
        for (int r = 0; r < list.count(); ++r) {
            FileRow& row = list.row(r);
            row.setCell(ColNewName, row.cell(ColCurrentName));
        }
        list.cellsChanged(ColNewName, ColNewName);
    };
    std::printf(
        "%d rows; thread CPU time; each preview run alternates with the copy, %d rounds;\n"
        "ratio = median of the per-round ratios\n",
        rows, kRounds);
    std::printf("  %-28s %9s %9s %8s\n", "preview", "ms", "copy ms", "ratio");

    // The copy runs right before each run of the preview, from the same
    // starting state of column 1, so that a busy machine slows both alike.
    auto report = [&](const char* what, double goal, const std::function<void()>& run) {
        // Skips previews whose label does not contain the filter text.
        if (!std::strstr(what, only)) return;
        std::vector<double> ms, copyMs, ratios;
        for (int i = 0; i < kRounds; ++i) {
            clearColumn(list);
            copyMs.push_back(runMs(copy));
            clearColumn(list);
            ms.push_back(runMs(run));
            // Each round's own ratio, so a round slowed on both sides still gives a fair figure;
            // the median of these can differ from the ratio of the two medians.
            ratios.push_back(ms.back() / copyMs.back());
        }
        const double ratio = median(ratios);
        // "MISSED" is printed only; it does not change the exit code.
        std::printf("  %-28s %9.2f %9.2f %7.2fx  (goal %2.0fx) %s\n", what, median(ms), median(copyMs), ratio, goal,
                    ratio <= goal ? "ok" : "MISSED");
    };

    ReplacePage replace;
    replace.find = "_";
    replace.replaceWith = "-";
    report("replace", 20, [&] { ReplacePreview(list, ui, replace); });
    // A copy of the replace page with only the pinyin option added, so the two rows of output
    // differ in that alone.
    ReplacePage pinyin = replace;
    pinyin.keep.pinyin = true;
    report("replace, pinyin", 20, [&] { ReplacePreview(list, ui, pinyin); });

    // Starts from a default DeletePage and lets the given setter change only the fields its mode
    // needs.
    auto deletePage = [](auto set) {
        DeletePage p;
        set(p);
        return p;
    };
    const DeletePage range = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::Range;
        // The range bounds are given as text, as the page holds them.
        p.rangeFirst = "3";
        p.rangeLast = "6";
    });
    report("delete, range 3-6", 5, [&] { DeletePreview(list, ui, range); });
    const DeletePage removeText = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::RemoveText;
        p.textToRemove = lit("照片");
    });
    report("delete, text", 5, [&] { DeletePreview(list, ui, removeText); });
    const DeletePage after = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::AfterMarker;
        p.afterMarkerText = "_";
    });
    report("delete, after marker", 5, [&] { DeletePreview(list, ui, after); });
    const DeletePage before = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::BeforeMarker;
        p.beforeMarkerText = "_";
    });
    report("delete, before marker", 5, [&] { DeletePreview(list, ui, before); });
    const DeletePage letters = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::Class;
        p.drop.letters = true;
    });
    report("delete, letters", 5, [&] { DeletePreview(list, ui, letters); });
    const DeletePage hanzi = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::Class;
        p.drop.hanzi = true;
    });
    report("delete, hanzi", 5, [&] { DeletePreview(list, ui, hanzi); });
    const DeletePage digits = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::Class;
        p.drop.digits = true;
    });
    report("delete, digits", 5, [&] { DeletePreview(list, ui, digits); });
    const DeletePage symbols = deletePage([](DeletePage& p) {
        p.mode = DeleteMode::Class;
        p.drop.symbols = true;
    });
    report("delete, symbols", 5, [&] { DeletePreview(list, ui, symbols); });

    AddPage prefix;
    // The mode is left at its default here; the other three add pages set theirs.
    prefix.prefixText = lit("新_");
    report("add, prefix", 5, [&] { AddPreview(list, ui, prefix); });
    AddPage suffix;
    suffix.mode = AddMode::Suffix;
    suffix.suffixText = "_x";
    report("add, suffix", 5, [&] { AddPreview(list, ui, suffix); });
    AddPage addAfter;
    addAfter.mode = AddMode::AfterMarker;
    addAfter.afterMarkerText = "_";
    addAfter.afterAddition = lit("新");
    report("add, after marker", 5, [&] { AddPreview(list, ui, addAfter); });
    AddPage addBefore;
    addBefore.mode = AddMode::BeforeMarker;
    // The marker is a Chinese word, which appears only in the Chinese and mixed names.
    addBefore.beforeMarkerText = lit("照片");
    addBefore.beforeAddition = "x";
    report("add, before marker", 5, [&] { AddPreview(list, ui, addBefore); });

    NumberingPage numbering;
    numbering.start = "1";
    numbering.pad = true;
    numbering.separator = true;
    report("numbering", 5, [&] { NumberingPreview(list, ui, numbering); });
    // Always 0, whether or not any goal was missed.
    return 0;
}
