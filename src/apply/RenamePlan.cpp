#include "apply/RenamePlan.h"

#include <QHash>
#include <algorithm>

#include "apply/NameCheck.h"

namespace kelmora {

namespace {

// Joins a base name and an extension and turns the whole name into the file
// system's form; nothing when it cannot be a file's name.
std::optional<FileName> joinedName(QByteArrayView base, QByteArrayView extension) {
    Text joined;
    if (extension.isEmpty()) {
        joined = Text::fromRawData(base.data(), base.size());
    } else {
        joined = Text(base.size() + extension.size(), Qt::Uninitialized);
        std::copy(extension.cbegin(), extension.cend(), std::copy(base.cbegin(), base.cend(), joined.begin()));
    }
    NameCheck check = checkFileName(joined);
    if (check.problem) return std::nullopt;
    return std::move(check.fileName);
}

// Builds a plan row by row: finds each row's folder (rows loaded together
// share one folder text, mostly one copy of it) and turns names into the
// file system's form, each at most once.
class PlanMaker {
public:
    explicit PlanMaker(const FileListModel& list) : list_(list) { plan_.steps.reserve(size_t(list.count())); }

    PlanStep& add(int row) {
        PlanStep& step = plan_.steps.emplace_back();
        step.row = row;
        step.folder = folderOf(list_.row(row).sharedCell(ColFolder));
        return step;
    }

    // Completes a step whose file is to take the name `to`: nothing there
    // (no file system form) fails it, and so does a row without the name
    // the file system gave its file.
    void aim(const FileRow& row, PlanStep& step, std::optional<FileName> to) {
        step.from = row.diskName;
        if (!to) {
            step.problem = ApplyProblem::InvalidName;
            return;
        }
        if (step.from.isEmpty()) step.problem = ApplyProblem::SourceMissing;
        step.to = std::move(*to);
    }

    RenamePlan take() { return std::move(plan_); }

private:
    int folderOf(const Text& text) {
        if (last_ >= 0 && (text.constData() == lastText_.constData() || text == lastText_)) return last_;
        auto known = index_.constFind(text);
        if (known == index_.cend()) {
            PlanFolder folder;
            folder.text = text;
            if (const LoadedFolder* loaded = list_.loadedFolder(text)) {
                folder.path = loaded->path;
                folder.loaded = loaded->id;
            } else if (text.endsWith('/')) {
                // A name glued onto a folder without its '/' would address a
                // file of the parent folder: such a text names no folder.
                folder.path = FileName::of(text);
            }
            known = index_.insert(text, int(plan_.folders.size()));
            plan_.folders.push_back(std::move(folder));
        }
        lastText_ = text;
        last_ = *known;
        return last_;
    }

    const FileListModel& list_;
    RenamePlan plan_;
    QHash<Text, int> index_;
    Text lastText_;
    int last_ = -1;
};

}  // namespace

struct ApplyPlanner::State {
    explicit State(const FileListModel& l) : list(l), maker(l) {}
    const FileListModel& list;
    PlanMaker maker;
    int next = 0;  // the first row not planned yet
};

ApplyPlanner::ApplyPlanner(const FileListModel& list) : state_(std::make_unique<State>(list)) {}
ApplyPlanner::~ApplyPlanner() = default;

bool ApplyPlanner::advance(int rows) {
    State& s = *state_;
    const int end = int(std::min<qint64>(s.list.count(), qint64(s.next) + rows));
    for (; s.next < end; ++s.next) {
        const FileRow& row = s.list.row(s.next);
        if (!takesPartInApply(row)) continue;
        PlanStep& step = s.maker.add(s.next);
        if (row.cell(ColNewName).isEmpty()) {
            step.problem = ApplyProblem::NoNewName;
            continue;
        }
        s.maker.aim(row, step, joinedName(row.cell(ColNewName), row.cell(ColExtension)));
    }
    return s.next >= s.list.count();
}

RenamePlan ApplyPlanner::take() { return state_->maker.take(); }

RenamePlan planApply(const FileListModel& list) {
    ApplyPlanner planner(list);
    planner.advance(list.count());
    return planner.take();
}

RenamePlan planRestore(const FileListModel& list) {
    PlanMaker maker(list);
    for (int r = 0; r < list.count(); ++r) {
        const FileRow& row = list.row(r);
        PlanStep& step = maker.add(r);
        maker.aim(row, step, joinedName(row.cell(ColLoadedName), {}));
    }
    return maker.take();
}

RenamePlan planExtension(const FileListModel& list, const Text& extension) {
    PlanMaker maker(list);
    for (int r = 0; r < list.count(); ++r) {
        const FileRow& row = list.row(r);
        if (!row.checked) continue;
        PlanStep& step = maker.add(r);
        maker.aim(row, step, joinedName(row.cell(ColCurrentName), extension));
    }
    return maker.take();
}

}  // namespace kelmora
