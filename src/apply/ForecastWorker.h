#pragma once
// The apply forecast away from the window's thread. Plans go to a worker
// thread that reads their folders (kept between forecasts and read again
// only when their stat shows a change, see ForecastCache) and walks them;
// each outcome comes back through the event loop of the thread that made
// this object. Only the newest plan counts: a plan handed in while another
// waits replaces it, and an outcome is delivered only when no plan has been
// handed in (or dropped) since its own.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "apply/ApplyForecast.h"
#include "apply/ForecastCache.h"
#include "apply/RenamePlan.h"

namespace kelmora {

class ForecastWorker : public QObject {
public:
    // Called in this object's thread with the rows of the plan that would
    // fail, in step order.
    using Receiver = std::function<void(const std::vector<RowProblem>& problems)>;

    explicit ForecastWorker(Receiver receiver, QObject* parent = nullptr);
    // Waits for the plan under way, if any; its outcome is not delivered.
    ~ForecastWorker() override;
    ForecastWorker(const ForecastWorker&) = delete;
    ForecastWorker& operator=(const ForecastWorker&) = delete;

    // Forecasts a plan in the background.
    void start(RenamePlan plan);
    // Forgets every plan handed in so far: none of their outcomes comes.
    void drop();
    // A plan has been handed in whose outcome has not been delivered yet.
    bool busy() const;

private:
    void run();
    void deliver(quint64 ticket, const std::vector<RowProblem>& problems);

    Receiver receiver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<RenamePlan> next_;  // the plan waiting for the worker
    quint64 ticket_ = 0;              // of the newest plan handed in (or drop)
    quint64 delivered_ = 0;           // of the last outcome delivered
    bool stopping_ = false;
    ForecastCache cache_;  // the worker thread's alone
    std::thread thread_;   // last: started once the rest is ready
};

}  // namespace kelmora
