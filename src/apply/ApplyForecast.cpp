#include "apply/ApplyForecast.h"

#include "apply/ForecastCache.h"
#include "apply/NameBits.h"

namespace kelmora {
namespace {

// Answers each rename from the folder states as renaming would find the
// folders then. The states are left as they were read: what the walk's
// renames change is noted beside them, and only for names another step
// may still ask about. Mostly there is none (every name taken once, as
// from or to), so a forecast neither copies a folder's names nor fills a
// hash as large as the plan.
// bench_window, 300,000 files: noting every change instead took a preview's marks about 170 bytes a file and 0.6 s
// more.
class DryRun : public PlanRunner {
public:
    DryRun(const RenamePlan& plan, FolderStates folders)
        : plan_(plan),
          folders_(std::move(folders)),
          stateOf_(plan.folders.size(), -1),
          changes_(folders_.states.size()),
          asked_(2 * plan.steps.size()),
          askedAgain_(2 * plan.steps.size()) {
        out_.reserve(plan.steps.size());
        for (const PlanStep& step : plan.steps) {
            if (step.problem) continue;
            ask(step.from.bytes());
            ask(step.to.bytes());
        }
    }

    PlanFolderState folder(int index) override {
        const PlanFolder& folder = plan_.folders[size_t(index)];
        if (!folder.path) return {};
        if (folders_.changed.contains(folder.text)) return {true, true, -1};
        const int state = folders_.byText.value(folder.text, -1);
        stateOf_[size_t(index)] = state;
        return {state >= 0, false, state};
    }

    std::optional<ApplyProblem> rename(const PlanStep& step) override {
        const int state = stateOf_[size_t(step.folder)];
        FolderState& folder = folders_.states[size_t(state)];
        const QByteArray from = borrowedName(step.from.bytes());
        const QByteArray to = borrowedName(step.to.bytes());
        const QByteArray fromKey = nameKey(from, folder.ignoresCase);
        if (find(state, fromKey) == Name::Absent) return ApplyProblem::SourceMissing;
        if (to == from) return std::nullopt;  // nothing to do on disk
        if (!folder.writable) return ApplyProblem::FolderReadOnly;
        if (folder.othersFiles.contains(fromKey)) return ApplyProblem::OthersFile;
        if (const std::optional<ApplyProblem> refused = refusedName(folder.rules, to)) return refused;
        const QByteArray toKey = nameKey(to, folder.ignoresCase);
        if (toKey == fromKey) {
            // Letter case only, where case is ignored: the name is the file's
            // own, and it takes the new spelling, unless other hard links
            // make the two names look like two entries.
            if (folder.multiLinked.contains(fromKey)) return ApplyProblem::TargetExists;
        } else if (const Name taken = find(state, toKey); taken != Name::Absent) {
            if (taken == Name::Placed) return ApplyProblem::DuplicateTarget;
            return folder.ignoresCase ? ApplyProblem::TargetExistsAnyCase : ApplyProblem::TargetExists;
        }
        note(state, fromKey, false);
        note(state, toKey, true);
        if (folder.multiLinked.remove(fromKey)) folder.multiLinked.insert(keptKey(toKey));
        return std::nullopt;
    }

    bool done(const PlanStep&, std::optional<ApplyProblem> problem) override {
        out_.push_back(problem);
        return true;
    }

    std::vector<std::optional<ApplyProblem>> take() { return std::move(out_); }

private:
    enum class Name { Absent, Present, Placed };

    // Names are asked about as a step's present and new name.
    void ask(QByteArrayView name) {
        if (asked_.mayHold(name))
            askedAgain_.add(name);
        else
            asked_.add(name);
    }
    // Whether a step may ask about the name after the one that changes it.
    // Keys that fold letter case are not the names: there, always.
    bool askedLater(const FolderState& folder, const QByteArray& key) const {
        return folder.ignoresCase || askedAgain_.mayHold(key);
    }

    Name find(int state, const QByteArray& key) const {
        const QHash<QByteArray, bool>& changed = changes_[size_t(state)];
        if (!changed.isEmpty())
            if (const auto c = changed.constFind(key); c != changed.cend()) return *c ? Name::Placed : Name::Absent;
        return folders_.states[size_t(state)].names.contains(key) ? Name::Present : Name::Absent;
    }
    // A name a rename took away (false) or put there (true).
    void note(int state, const QByteArray& key, bool placed) {
        if (askedLater(folders_.states[size_t(state)], key)) changes_[size_t(state)].insert(keptKey(key), placed);
    }

    const RenamePlan& plan_;
    FolderStates folders_;
    std::vector<int> stateOf_;  // plan folder -> index in folders_.states
    // Per state: names the walk's renames took away (false) or put there
    // (true), where a later step may ask about them.
    std::vector<QHash<QByteArray, bool>> changes_;
    NameBits asked_;       // names some step asks about
    NameBits askedAgain_;  // names more than one step may ask about
    std::vector<std::optional<ApplyProblem>> out_;
};

}  // namespace

std::vector<std::optional<ApplyProblem>> forecastPlan(const RenamePlan& plan, FolderStates folders) {
    DryRun dryRun(plan, std::move(folders));
    runPlan(plan, dryRun);
    return dryRun.take();
}

std::vector<RowProblem> rowProblems(const RenamePlan& plan, const std::vector<std::optional<ApplyProblem>>& forecast) {
    std::vector<RowProblem> out;
    for (size_t s = 0; s < plan.steps.size(); ++s)
        if (forecast[s]) out.push_back({plan.steps[s].row, *forecast[s]});
    return out;
}

int storeApplyProblems(FileListModel& list, const std::vector<RowProblem>& problems) {
    bool any = !problems.empty();
    for (int r = 0; r < list.count() && !any; ++r) any = list.row(r).applyProblem.has_value();
    if (!any) return 0;

    for (int r = 0; r < list.count(); ++r) list.row(r).applyProblem.reset();
    int failing = 0;
    for (const RowProblem& p : problems) {
        list.row(p.row).applyProblem = p.problem;
        if (p.problem != ApplyProblem::NoNewName) ++failing;
    }
    list.problemsChanged();
    return failing;
}

}  // namespace kelmora
