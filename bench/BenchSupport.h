#pragma once
// What the benchmark programs share: a window that is not there, and the
// figures taken from a run's rounds.
#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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
    bool keepWaiting(qint64, qint64, const Text&) override { return true; }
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

// Makes a new folder "<parent>/<prefix>-XXXXXX" and gives its path (no '/'
// at its end); "" when it cannot, after saying why.
inline std::string makeFolder(const std::string& parent, const char* prefix) {
    std::string folder = parent + '/' + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return {};
    }
    return folder;
}

// Creates an empty file that was not there; false when it cannot, after
// saying why.
inline bool createFile(const char* path) {
    const int fd = ::open(path, O_CREAT | O_WRONLY | O_EXCL, 0644);
    if (fd < 0) {
        std::perror(path);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace kelmora::bench
