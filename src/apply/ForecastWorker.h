#pragma once
// The apply forecast away from the window's thread. A plan is forecast as
// work aside (see WorkAside): its folders are read (kept between forecasts
// and read again only when their stat shows a change, see ForecastCache)
// and it is walked; the outcome comes back through the event loop of the
// thread that made this object. Only the newest plan counts: a plan handed
// in while another is forecast stops that one, whose outcome is then not
// delivered, and is forecast once it has ended.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "apply/ApplyForecast.h"
#include "apply/ForecastCache.h"
#include "apply/RenamePlan.h"
#include "filelist/RunAside.h"

namespace kelmora {

class ForecastWorker : public QObject {
public:
    // Called in this object's thread with the rows of the plan that would
    // fail, in step order.
    using Receiver = std::function<void(const std::vector<RowProblem>& problems)>;

    explicit ForecastWorker(Receiver receiver, QObject* parent = nullptr);
    // Waits for the forecast under way, if any; its outcome is not delivered.
    ~ForecastWorker() override;
    ForecastWorker(const ForecastWorker&) = delete;
    ForecastWorker& operator=(const ForecastWorker&) = delete;

    // Forecasts a plan in the background.
    void start(RenamePlan plan);
    // Forgets every plan handed in so far: none of their outcomes comes.
    void drop();
    // A plan has been handed in whose outcome has not been delivered yet.
    bool busy() const { return next_ || (running_ && !running_->stopped()); }

private:
    void startNext();
    void ended(const std::vector<RowProblem>& problems);

    Receiver receiver_;
    std::optional<RenamePlan> next_;      // waits for the forecast under way to end
    ForecastCache cache_;                 // read by one forecast at a time
    std::unique_ptr<WorkAside> running_;  // the forecast under way; last, as it uses the rest
};

}  // namespace kelmora
