#pragma once
// A batch's renames on a thread of their own, where the file system is slow
// (a network share: a round trip per request, and a server that may not
// answer for a while). The calling thread takes the outcomes in plan order
// and hands them on as they come, and keeps the window answering between
// them, also while one rename waits: a cancel then takes effect once that
// rename returns. On a local file system nothing of this runs.
#include <functional>

#include "apply/RenamePlan.h"

namespace kelmora {

// Whether requests to the folders of the plan's first renames wait on a
// disk or a server: a few lookups of names no one has, timed.
bool renamesLookSlow(const RenamePlan& plan);

// Walks the plan with `renames` as runPlan does, its folder and rename
// calls made on another thread; its done calls made here, in plan order,
// with keepResponsive called between them while the renames go on. Once
// done or keepResponsive said to stop, no new rename is begun; the outcomes
// of those made are still handed on.
void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive);

}  // namespace kelmora
