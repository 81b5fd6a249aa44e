#pragma once
// What the benchmark programs share: a window that is not there, and the
// figures taken from a run's rounds.
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "filelist/UiPort.h"

namespace kelmora::bench {

// Takes no part: logs nowhere, answers every question with Yes and is never
// cancelled, so that a command costs only its own work.
class NullUi : public UiPort {
public:
    void appendLog(const Text&) override {}
    void setColumnWidth(int, int) override {}
    void inform(const Text&, const Text&) override {}
    bool askYesNo(const Text&, const Text&) override { return true; }
    bool keepResponsive(qint64, qint64) override { return true; }
    void endLongCommand() override {}
};

// The median of the figures (of an even count, the mean of the middle two); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

inline double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace kelmora::bench
