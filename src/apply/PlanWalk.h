#pragma once
// What runPlan decides for each step, for walks that take the steps in an
// order of their own: a walk on several threads (see BackgroundRenames)
// takes the steps of each folder in plan order on one thread, those of
// different folders at the same time. A step's outcome depends only on the
// earlier steps of its own folder (a rename stays within its folder), so
// such a walk decides every step as runPlan does.
#include <QSet>
#include <optional>
#include <utility>
#include <vector>

#include "apply/RenamePlan.h"

namespace kelmora {

class PlanWalk {
public:
    // The names that steps renamed a file to so far (those the sifting
    // kept), for one walk through steps in plan order. A walk on several
    // threads keeps one for each thread, the steps of one folder always on
    // the same one: a name is only ever asked for in its own folder.
    class Placed {
    public:
        // Whether the name is one an earlier step renamed a file to, in the
        // folder of that identity.
        bool holds(int identity, QByteArrayView name) const { return names_.contains({identity, name}); }
        void add(int identity, QByteArrayView name) { names_.insert({identity, name}); }

    private:
        // The names are the plan's, which outlives the walk.
        QSet<std::pair<int, QByteArrayView>> names_;
    };

    PlanWalk(const RenamePlan& plan, PlanRunner& runner)
        : plan_(plan), runner_(runner), folders_(plan.folders.size()) {}

    // Sifts every step's names before the walk (see PlanWalk.cpp), with a
    // pause of the runner now and then. False when the runner said to stop
    // during a pause.
    bool sift();

    // What the walk knows of a folder; asks the runner the first time.
    const PlanFolderState& folder(int index);
    // What the walk knows of a folder; nothing while it was never asked for.
    const std::optional<PlanFolderState>& known(int index) const { return folders_[size_t(index)]; }
    // The outcome of plan step `s`, renamed by the runner where it comes to
    // that. The folder must have been asked for by a walk on several threads.
    std::optional<ApplyProblem> step(size_t s, Placed& placed);

private:
    static constexpr quint8 kFromMayBePlaced = 1;  // the present name may be a step's new name
    static constexpr quint8 kToMayBeAsked = 2;     // the new name may be a step's present name

    const RenamePlan& plan_;
    PlanRunner& runner_;
    std::vector<std::optional<PlanFolderState>> folders_;
    std::vector<quint8> sifted_;  // per step
};

}  // namespace kelmora
