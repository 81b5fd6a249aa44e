// The walk of a plan in lanes (runPlanInBackground) against the walk one
// step at a time (runPlan), over folders held in memory whose renames take
// a little while: the same outcomes handed on in the same order, over plans
// with chains, swaps, names wanted twice, a folder spelt two ways, folders
// not reached or changed; renames of one folder never at once, of several
// folders at once; and a stop mid-walk that loses no outcome of a rename
// made.
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "apply/BackgroundRenames.h"
#include "apply/RenamePlan.h"

using namespace kelmora;

namespace {

// A row of a plan: its plan folder, present name and new name ("" for a
// row without one).
struct Row {
    int folder;
    QByteArray from, to;
};

RenamePlan planOf(int folders, const std::vector<Row>& rows) {
    RenamePlan plan;
    plan.folders.resize(size_t(folders));
    for (const Row& r : rows) {
        PlanStep& step = plan.steps.emplace_back();
        step.row = int(plan.steps.size() - 1);
        step.folder = r.folder;
        if (r.to.isEmpty()) step.problem = ApplyProblem::NoNewName;
        step.from = FileName(r.from);
        step.to = FileName(r.to);
    }
    return plan;
}

// Folders in memory: each plan folder is one of them (its identity), or
// not reached (-1), or no longer the one loaded (-2). A rename takes a
// little while and never replaces a name.
class MemoryFolders : public PlanRunner {
public:
    MemoryFolders(const RenamePlan& plan, std::vector<int> identityOf)
        : plan_(plan), identityOf_(std::move(identityOf)) {
        for (const PlanStep& step : plan.steps)
            if (identityOf_[size_t(step.folder)] >= 0)
                names[identityOf_[size_t(step.folder)]].insert(step.from.bytes().toByteArray());
    }

    PlanFolderState folder(int index) override {
        const int identity = identityOf_[size_t(index)];
        if (identity == -1) return {};
        return {true, identity == -2, identity};
    }
    std::optional<ApplyProblem> rename(const PlanStep& step) override {
        const int identity = identityOf_[size_t(step.folder)];
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (++inFolder_[identity] > 1) renamedAtOnceInAFolder = true;
            mostAtOnce = std::max(mostAtOnce, ++atOnce_);
            if (stopped) ++begunAfterStop;
        }
        if (holdAt >= 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            stopSeen_.wait_for(lock, std::chrono::seconds(10), [&] { return stopped || int(asked.size()) < holdAt; });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        const std::lock_guard<std::mutex> lock(mutex_);
        --inFolder_[identity];
        --atOnce_;
        asked.insert(index(step));
        std::set<QByteArray>& in = names[identity];
        const QByteArray from = step.from.bytes().toByteArray(), to = step.to.bytes().toByteArray();
        if (!in.count(from)) return ApplyProblem::SourceMissing;
        if (from == to) return std::nullopt;
        if (in.count(to)) return ApplyProblem::TargetExists;
        in.erase(from);
        in.insert(to);
        return std::nullopt;
    }
    bool done(const PlanStep& step, std::optional<ApplyProblem> problem) override {
        handed.push_back({index(step), problem ? int(*problem) : -1});
        return true;
    }
    // The window's cancel, once `holdAt` renames have been asked for.
    bool keepResponsive() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (holdAt < 0 || int(asked.size()) < holdAt) return true;
            stopped = true;
        }
        stopSeen_.notify_all();
        return false;
    }
    void renamesOverlap() override { overlapTold = true; }
    void notBegun(const PlanStep& step) override { handed.push_back({index(step), -2}); }

    size_t index(const PlanStep& step) const { return size_t(&step - plan_.steps.data()); }

    std::map<int, std::set<QByteArray>> names;   // by identity
    std::vector<std::pair<size_t, int>> handed;  // step, problem (-1 renamed, -2 not begun)
    std::set<size_t> asked;                      // the steps whose rename was asked for
    int holdAt = -1;                             // from this many renames asked for on, renames wait for the cancel
    std::atomic<bool> stopped{false};
    int begunAfterStop = 0;
    bool renamedAtOnceInAFolder = false;
    int mostAtOnce = 0;
    bool overlapTold = false;

private:
    const RenamePlan& plan_;
    std::vector<int> identityOf_;
    std::mutex mutex_;
    std::condition_variable stopSeen_;
    std::map<int, int> inFolder_;
    int atOnce_ = 0;
};

// What happens in each folder: a chain, a swap, a name wanted twice, a row
// onto its own name, a name freed only afterwards, plain renames, a row
// without a new name, a name an earlier row took.
std::vector<Row> casesIn(int folder) {
    std::vector<Row> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({folder, "plain" + QByteArray::number(i), "new" + QByteArray::number(i)});
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"a", "b"},
                                                                                   {"b", "c"},
                                                                                   {"c", "d"},
                                                                                   {"x", "y"},
                                                                                   {"y", "x"},
                                                                                   {"one", "twice"},
                                                                                   {"two", "twice"},
                                                                                   {"same", "same"},
                                                                                   {"later", "plain3"},
                                                                                   {"plain3", "moved"},
                                                                                   {"nothing", ""},
                                                                                   {"new5", "early"}})
        rows.push_back({folder, from, to});
    return rows;
}

}  // namespace

class TestPlanLanes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lanesHandOnWhatOneAtATimeGives_data() {
        QTest::addColumn<bool>("interleaved");  // the folders' rows in turn, or one folder after the other
        QTest::addColumn<int>("folders");
        QTest::newRow("one folder") << false << 1;
        QTest::newRow("four folders, one after the other") << false << 4;
        QTest::newRow("four folders in turn") << true << 4;
        QTest::newRow("twenty folders in turn, more than the lanes") << true << 20;
    }
    void lanesHandOnWhatOneAtATimeGives() {
        QFETCH(bool, interleaved);
        QFETCH(int, folders);
        // Plan folders beyond those: folder 0 spelt another way, a folder
        // not reached, one no longer the one loaded.
        std::vector<int> identityOf;
        for (int f = 0; f < folders; ++f) identityOf.push_back(f);
        const int spelt = folders, unreached = folders + 1, changed = folders + 2;
        identityOf.insert(identityOf.end(), {0, -1, -2});
        std::vector<std::vector<Row>> byFolder;
        for (int f = 0; f < folders; ++f) byFolder.push_back(casesIn(f));
        // Through the other spelling: a file another row of folder 0 wants
        // ("new1" taken by then), one that folder 0 renamed ("b"), one that
        // moves on ("plain7" to "z").
        byFolder[0].insert(byFolder[0].begin() + 14, {spelt, "q", "new1"});
        byFolder[0].insert(byFolder[0].begin() + 16, {spelt, "new4", "p"});
        byFolder[0].push_back({spelt, "plain7", "z"});
        byFolder.push_back(casesIn(unreached));
        byFolder.push_back(casesIn(changed));
        std::vector<Row> rows;
        for (size_t i = 0; i < byFolder[0].size(); ++i)
            for (const std::vector<Row>& folder : byFolder)
                if (interleaved && i < folder.size()) rows.push_back(folder[i]);
        if (!interleaved)
            for (const std::vector<Row>& folder : byFolder) rows.insert(rows.end(), folder.begin(), folder.end());
        const RenamePlan plan = planOf(int(identityOf.size()), rows);

        MemoryFolders one(plan, identityOf), lanes(plan, identityOf);
        one.names[0].insert("new1");  // in folder 0 before the batch: "q" cannot take it
        lanes.names[0].insert("new1");
        runPlan(plan, one);
        runPlanInBackground(plan, lanes, [] { return true; });
        QCOMPARE(lanes.handed, one.handed);
        QCOMPARE(lanes.names, one.names);
        QCOMPARE(lanes.asked, one.asked);
        QVERIFY(!lanes.renamedAtOnceInAFolder);
        // Some of every outcome, so the comparison says something.
        for (int outcome : {-1, int(ApplyProblem::TargetExists), int(ApplyProblem::SourceMissing),
                            int(ApplyProblem::FolderChanged), int(ApplyProblem::NoNewName)})
            QVERIFY2(
                std::any_of(one.handed.begin(), one.handed.end(), [&](const auto& h) { return h.second == outcome; }),
                QByteArray::number(outcome));
        QCOMPARE(lanes.overlapTold, folders > 1);
        if (folders > 1) QVERIFY2(lanes.mostAtOnce >= 2, QByteArray::number(lanes.mostAtOnce));
    }

    // Cancelled, the lanes begin no step more (but for those that had
    // passed their last look); every rename made is handed on, in plan
    // order, the steps between them that were never begun told as such;
    // no step beyond is renamed. The renames wait for the cancel once 20
    // were asked for, as if they all took long.
    void aStopLosesNoRenameMade_data() {
        QTest::addColumn<bool>("interleaved");
        QTest::newRow("folders in turn") << true;
        QTest::newRow("one folder after the other") << false;
    }
    void aStopLosesNoRenameMade() {
        QFETCH(bool, interleaved);
        constexpr int kFolders = 4, kEach = 60;
        std::vector<Row> rows;
        for (int i = 0; i < kFolders * kEach; ++i) {
            const int folder = interleaved ? i % kFolders : i / kEach;
            rows.push_back({folder, "f" + QByteArray::number(i), "g" + QByteArray::number(i)});
        }
        const RenamePlan plan = planOf(kFolders, rows);
        MemoryFolders lanes(plan, {0, 1, 2, 3});
        lanes.holdAt = 20;
        runPlanInBackground(plan, lanes, [&] { return lanes.keepResponsive(); });

        QVERIFY(lanes.stopped);
        QVERIFY2(lanes.begunAfterStop <= 2 * kFolders, QByteArray::number(lanes.begunAfterStop));
        // Handed on in plan order from the first step, none twice.
        for (size_t i = 0; i < lanes.handed.size(); ++i) QCOMPARE(lanes.handed[i].first, i);
        QVERIFY2(lanes.asked.size() < plan.steps.size() / 2, QByteArray::number(qulonglong(lanes.asked.size())));
        std::set<size_t> handedRenamed;
        for (const auto& [step, outcome] : lanes.handed) {
            if (outcome == -1) handedRenamed.insert(step);
            QVERIFY(outcome == -1 || outcome == -2);
        }
        QCOMPARE(handedRenamed, lanes.asked);
        // Lanes went past steps of others: some told as never begun.
        if (!interleaved)
            QVERIFY(
                std::any_of(lanes.handed.begin(), lanes.handed.end(), [](const auto& h) { return h.second == -2; }));
    }
};

QTEST_GUILESS_MAIN(TestPlanLanes)
#include "test_plan_lanes.moc"
