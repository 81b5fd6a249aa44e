#include "apply/ForecastCache.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <iterator>

namespace kelmora {
namespace {

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A folder opened only to be named in *at calls; closed when it goes.
class FolderFd {
public:
    explicit FolderFd(const QByteArray& path) : fd_(open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderFd() {
        if (fd_ >= 0) close(fd_);
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One folder of the forecast.
struct Reached {
    FolderId id;
    QByteArray path;  // one of its paths, to open it again
    // Whether single names of its rows must be looked up (a folder that
    // cannot be listed, a sticky folder of someone else, one that ignores
    // case), and the plan's steps in it.
    bool needsRows = false;
    std::vector<size_t> steps;
};

}  // namespace

bool ForecastCache::settled(const FolderScan& scan) const {
    const qint64 before = nanoseconds(scan.began) - settleNs_;
    return nanoseconds(scan.stamp.modified) < before && nanoseconds(scan.stamp.changed) < before;
}

FolderStates ForecastCache::read(const RenamePlan& plan, bool reuse) {
    FolderStates out;
    std::vector<Reached> reached;
    QHash<FolderId, int> indexOf;
    const uid_t caller = geteuid();

    // Each folder of the plan once. A folder no step reaches (every step
    // failed up front) is not read.
    std::vector<bool> needed(plan.folders.size(), false);
    for (const PlanStep& step : plan.steps)
        if (!step.problem) needed[size_t(step.folder)] = true;
    for (size_t f = 0; f < plan.folders.size(); ++f) {
        const PlanFolder& folder = plan.folders[f];
        if (!needed[f] || !folder.path) continue;
        const QByteArray path = borrowedName(folder.path->bytes());
        struct stat info;
        const FolderScan* known = nullptr;
        if (reuse && stat(path.constData(), &info) == 0) {
            const FolderStamp stamp = FolderStamp::of(info);
            const auto scan = scans_.constFind(stamp.id);
            if (scan != scans_.cend() && scan->stamp == stamp && settled(*scan)) known = &*scan;
        }
        FolderId id;
        if (known) {
            id = known->stamp.id;
        } else {
            const FolderFd fd(path);
            if (fd.get() < 0 || fstat(fd.get(), &info) != 0) continue;
            id = FolderStamp::of(info).id;
            // Another text of this forecast has just read it.
            if (!indexOf.contains(id)) {
                // What was read of it before goes first, so that a large
                // folder's names are not held twice.
                scans_.remove(id);
                scans_.insert(id, FolderScan::read(fd.get(), caller));
                ++reads_;
            }
        }
        // Not the folder the load met there: its rows fail.
        if (folder.loaded && id != *folder.loaded) {
            out.changed.insert(folder.text);
            continue;
        }
        auto index = indexOf.constFind(id);
        if (index == indexOf.cend()) {
            index = indexOf.insert(id, int(reached.size()));
            reached.push_back(Reached{id, path, false, {}});
        }
        out.byText.insert(folder.text, *index);
    }

    // Folders no row needs any more are not kept.
    for (auto scan = scans_.begin(); scan != scans_.end();)
        scan = indexOf.contains(scan.key()) ? std::next(scan) : scans_.erase(scan);

    // The states, and what some folders need to know of single names.
    out.states.resize(reached.size());
    for (size_t i = 0; i < reached.size(); ++i) {
        const FolderScan& scan = scans_[reached[i].id];
        FolderState& state = out.states[i];
        state.writable = scan.writable;
        state.rules = scan.rules;
        state.ignoresCase = scan.ignoresCase.value_or(false);
        if (scan.listed) state.names = scan.names;
        reached[i].needsRows = !scan.listed || scan.ownFilesOnly || state.ignoresCase;
    }
    if (std::none_of(reached.begin(), reached.end(), [](const Reached& f) { return f.needsRows; })) return out;
    for (size_t s = 0; s < plan.steps.size(); ++s) {
        const PlanStep& step = plan.steps[s];
        if (step.problem) continue;
        const int index = out.byText.value(plan.folders[size_t(step.folder)].text, -1);
        if (index >= 0 && reached[size_t(index)].needsRows) reached[size_t(index)].steps.push_back(s);
    }
    for (size_t i = 0; i < reached.size(); ++i) {
        if (!reached[i].needsRows) continue;
        FolderScan& scan = scans_[reached[i].id];
        FolderState& state = out.states[i];
        const FolderFd fd(reached[i].path);
        // Renamed or gone since we looked: its rows fail.
        struct stat info;
        if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !(FolderStamp::of(info).id == reached[i].id)) {
            state.names.clear();
            continue;
        }
        if (!scan.listed) {
            QList<QByteArray> wanted;
            for (size_t s : reached[i].steps)
                wanted << plan.steps[s].from.bytes().toByteArray() << plan.steps[s].to.bytes().toByteArray();
            scan.lookUp(fd.get(), wanted);
            state.ignoresCase = scan.ignoresCase.value_or(false);
            for (auto n = scan.looked.cbegin(); n != scan.looked.cend(); ++n)
                if (n.value()) state.addName(n.key());
        }
        // The owner and the hard links of a file do not show in its folder's
        // stat, so these are looked up afresh every time.
        for (size_t s : reached[i].steps) {
            const QByteArray from = borrowedName(plan.steps[s].from.bytes());
            const QByteArray to = borrowedName(plan.steps[s].to.bytes());
            const QByteArray key = nameKey(from, state.ignoresCase);
            const bool caseOnly = state.ignoresCase && from != to && key == nameKey(to, true);
            if (!scan.ownFilesOnly && !caseOnly) continue;
            const std::optional<NameInfo> file = FolderScan::lookUpOne(fd.get(), from);
            if (!file) continue;
            if (scan.ownFilesOnly && file->owner != scan.caller) state.othersFiles.insert(keptKey(key));
            if (caseOnly && file->links > 1) state.multiLinked.insert(keptKey(key));
        }
    }
    return out;
}

}  // namespace kelmora
