#pragma once
// A batch's renames on threads of their own, so that the window never waits
// on one (a slow disk, a network share, a server that does not answer for a
// while). The kernel renames in one folder one at a time, in different
// folders at once: so the steps of each folder go one after the other in
// plan order, those of up to 16 folders at the same time ("lanes"). The
// calling thread takes the outcomes in plan order and hands them on, about
// every 20 ms, and keeps the window answering meanwhile, also while a rename
// waits: a cancel then takes effect once the renames under way return. On a
// local disk the renames and the list's and log's work go side by side.
// bench_share, 1 ms a request, 10,000 files dropped from 8 folders: apply 0.13x a one-at-a-time renameat2 loop.
#include <functional>

#include "apply/RenamePlan.h"

namespace kelmora {

// Walks the plan with `renames` as runPlan does, with the same outcomes:
// the outcome of a step depends only on the earlier steps of its folder.
// Its folder calls are made on another thread, all before the first rename;
// its rename calls on the lanes' threads; its done calls here, in plan
// order, with keepResponsive called between them while the renames go on.
// Once done or keepResponsive said to stop, no new step is begun; the
// outcomes of those made are still handed on, also where a lane went beyond
// a step another never began (see PlanRunner::notBegun).
void runPlanInBackground(const RenamePlan& plan, PlanRunner& renames, const std::function<bool()>& keepResponsive);

}  // namespace kelmora
