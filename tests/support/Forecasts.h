#pragma once
// The apply forecast of a whole list, made in one call for tests, from the
// steps the window takes (planApply, ForecastCache::read, forecastPlan,
// rowProblems, storeApplyProblems).
#include <optional>
#include <utility>
#include <vector>

#include "apply/ApplyForecast.h"
#include "apply/ForecastCache.h"
#include "apply/RenamePlan.h"
#include "filelist/FileListModel.h"

namespace kelmora::test {

// The states of the folders of the apply's plan of the list (ForecastCache::read).
inline FolderStates readFolders(ForecastCache& cache, const FileListModel& list, bool reuse) {
    return cache.read(planApply(list), reuse);
}

// The forecast of the apply for every row (nothing for rows that would
// succeed or take no part).
inline std::vector<std::optional<ApplyProblem>> forecastApply(const FileListModel& list, FolderStates folders) {
    const RenamePlan plan = planApply(list);
    const auto forecast = forecastPlan(plan, std::move(folders));
    std::vector<std::optional<ApplyProblem>> out(size_t(list.count()));
    for (size_t s = 0; s < plan.steps.size(); ++s) out[size_t(plan.steps[s].row)] = forecast[s];
    return out;
}

// Forecasts a plan of the list from the folder states and stores the
// outcome (storeApplyProblems); gives the number of rows whose new name
// would fail. The second forms the apply's plan itself; the third also
// reads each folder of the rows to apply afresh.
inline int markApplyProblems(FileListModel& list, const RenamePlan& plan, FolderStates folders) {
    return storeApplyProblems(list, rowProblems(plan, forecastPlan(plan, std::move(folders))));
}
inline int markApplyProblems(FileListModel& list, FolderStates folders) {
    return markApplyProblems(list, planApply(list), std::move(folders));
}
inline int markApplyProblems(FileListModel& list) {
    const RenamePlan plan = planApply(list);
    ForecastCache fresh;
    return markApplyProblems(list, plan, fresh.read(plan, false));
}

}  // namespace kelmora::test
