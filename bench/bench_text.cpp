// Per-call cost of the character routines and of KeepFilter on a typical
// 20-character name of Chinese and ASCII, each beside a baseline measured in
// the same run on the same bytes:
//   - CharFind and ReplaceChars against QByteArray::indexOf (a plain byte
//     search) and against decoding the name to UTF-16 alone (the floor of any
//     routine that counts UTF-16 units);
//   - KeepFilter against ToLowerAscii (one character walk that copies the text);
//   - names as the log and the list show them (appendShown, shownName)
//     against appending the bytes as they are and against decoding alone.
//
//   bench_text [calls per round]
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "text/ByteOps.h"
#include "text/CharClass.h"
#include "text/ControlPictures.h"
#include "text/TextScript.h"

using namespace kelmora;
using kelmora::bench::median;

namespace {

volatile qint64 sink = 0;

// Median over rounds of the time per call, in nanoseconds.
template <typename F>
double perCall(long calls, F&& f) {
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        QElapsedTimer timer;
        timer.start();
        qint64 acc = 0;
        for (long i = 0; i < calls; ++i) acc += f();
        const double ns = double(timer.nsecsElapsed()) / double(calls);
        sink = sink + acc;
        rounds.push_back(ns);
    }
    return median(rounds);
}

void row(const char* what, double ns, double baseline, const char* baselineName) {
    std::printf("  %-34s %8.1f ns/call   %6.2fx %s\n", what, ns, ns / baseline, baselineName);
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 300000;

    const Text name = lit("第01集 旅行照片 Travel.jpg");
    const Text pattern = lit("照片");
    std::printf("name: %d characters, %d bytes; %ld calls per round, median of 7 rounds\n", CharLength(name),
                ByteLength(name), calls);

    const double indexOf = perCall(calls, [&] { return qint64(name.indexOf(pattern)); });
    const double decode = perCall(calls, [&] { return qint64(toUnicode(name).size()); });
    std::printf("baselines\n");
    std::printf("  %-34s %8.1f ns/call\n", "QByteArray::indexOf", indexOf);
    std::printf("  %-34s %8.1f ns/call\n", "decode to UTF-16 only", decode);

    std::printf("character routines\n");
    const double find = perCall(calls, [&] { return qint64(CharFind(name, pattern)); });
    row("CharFind", find, indexOf, "QByteArray::indexOf");
    row("", find, decode, "decode only");
    const Text lowerPattern("travel");
    const double findLower = perCall(calls, [&] { return qint64(CharFind(name, lowerPattern, 0, true)); });
    row("CharFind, lowerCase", findLower, decode, "decode only");
    const double length = perCall(calls, [&] { return qint64(CharLength(name)); });
    row("CharLength", length, decode, "decode only");
    const double replace = perCall(calls, [&] { return qint64(ReplaceChars(name, 5, 2, Text("_")).size()); });
    row("ReplaceChars", replace, decode, "decode only");

    std::printf("filters\n");
    const double walk = perCall(calls, [&] { return qint64(ToLowerAscii(name).size()); });
    std::printf("  %-34s %8.1f ns/call\n", "baseline: ToLowerAscii", walk);
    KeepOptions keepAll;
    const double keep = perCall(calls, [&] { return qint64(KeepFilter(name, keepAll).size()); });
    row("KeepFilter, keep all", keep, walk, "ToLowerAscii");
    KeepOptions toPinyin;
    toPinyin.symbols = false;
    toPinyin.pinyin = true;
    const double keepPinyin = perCall(calls, [&] { return qint64(KeepFilter(name, toPinyin).size()); });
    row("KeepFilter, no symbols, pinyin", keepPinyin, walk, "ToLowerAscii");

    std::printf("names as shown\n");
    Text out;
    const double copy = perCall(calls, [&] {
        out.resize(0);
        out.append(name);
        return qint64(out.size());
    });
    std::printf("  %-34s %8.1f ns/call\n", "baseline: append the bytes", copy);
    const double shown = perCall(calls, [&] {
        out.resize(0);
        appendShown(out, name);
        return qint64(out.size());
    });
    row("appendShown", shown, copy, "append the bytes");
    const Text marked = lit("第01集 旅行\u202E照片 Travel.jpg");
    const double shownMarked = perCall(calls, [&] {
        out.resize(0);
        appendShown(out, marked);
        return qint64(out.size());
    });
    row("appendShown, one mark", shownMarked, copy, "append the bytes");
    const double list = perCall(calls, [&] { return qint64(shownName(name).size()); });
    row("shownName", list, decode, "decode only");
    return sink == 42 ? 1 : 0;
}
