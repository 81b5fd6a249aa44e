#pragma once
// A batch's renames on a thread of their own, so that the window never
// waits on one (a slow disk, a network share, a server that does not answer
// for a while). The calling thread takes the outcomes in plan order and
// hands them on as they come, and keeps the window answering meanwhile, also
// while one rename waits: a cancel then takes effect once that rename
// returns. On a local disk the two threads work side by side: the renames
// on one, the list and log on the other.
#include <functional>

#include "apply/RenamePlan.h"

namespace kelmora {

// Walks the plan with `renames` as runPlan does, its folder and rename
// calls made on another thread; its done calls made here, in plan order,
// with keepResponsive called between them while the renames go on. Once
// done or keepResponsive said to stop, no new rename is begun; the outcomes
// of those made are still handed on.
void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive);

}  // namespace kelmora
