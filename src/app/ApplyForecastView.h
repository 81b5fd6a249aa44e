#pragma once
// Shows in the list, before anything is applied, which checked rows would
// fail: their new names in red, the reason as a tool tip.
namespace kelmora {

class MainWindow;

// Draws marked new names in red and keeps the marks current whenever check
// marks, new names or rows change.
void wireApplyForecast(MainWindow& w);

// Marks the rows now, reading every folder afresh; gives how many would fail.
int markApplyForecast(MainWindow& w);

// Whether marks are still due: a change of the list has not been marked yet.
bool applyForecastPending(MainWindow& w);

// Right after a preview that logs: marks the rows now, and when any row
// would fail, says how many in the log.
void reportApplyForecast(MainWindow& w);

}  // namespace kelmora
