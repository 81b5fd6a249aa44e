#pragma once
// Shows in the list, before anything is applied, which checked rows would
// fail: their new names in red, the reason as a tool tip. The marks are
// worked out on a worker thread, so the window answers while they are made,
// and follow every change of the list: check marks, new names, rows loaded,
// removed or reordered, a batch.
#include <QObject>
#include <QTimer>
#include <optional>

#include "apply/ForecastWorker.h"

namespace kelmora {

class MainWindow;
class FileListModel;

class ApplyForecastView : public QObject {
public:
    explicit ApplyForecastView(MainWindow& w);

    // After a preview: the rows are marked anew (a preview that changed no
    // name still looks at the folders again, as a file may have come or
    // gone). With `log`, once the marks are made and any row would fail,
    // the log says how many, below the preview's own line; the line is left
    // out if the list changes in more than its check marks before then.
    void previewDone(bool log);

    // Marks are still due: the list has changed since they were made.
    bool pending() const;

private:
    // A change of the list. `checksOnly`: nothing but check marks changed.
    void changed(bool checksOnly);
    void startForecast();
    void receive(const std::vector<RowProblem>& problems);

    MainWindow& window_;
    FileListModel& list_;
    QTimer settle_;                        // one forecast for all the change signals of one command
    std::optional<ApplyPlanner> planner_;  // the plan of the next forecast, while made
    ForecastWorker worker_;
    quint64 generation_ = 0;         // counts the changes of the list
    quint64 planned_ = 0;            // the generation the worker's plan was made from
    quint64 marked_ = 0;             // the generation the marks were made for
    std::optional<quint64> logFor_;  // the generation whose count the log awaits
};

}  // namespace kelmora
