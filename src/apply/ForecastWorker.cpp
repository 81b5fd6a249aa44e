#include "apply/ForecastWorker.h"

#include <QMetaObject>
#include <utility>

namespace kelmora {

ForecastWorker::ForecastWorker(Receiver receiver, QObject* parent) : QObject(parent), receiver_(std::move(receiver)) {}

ForecastWorker::~ForecastWorker() = default;

void ForecastWorker::start(RenamePlan plan) {
    next_ = std::move(plan);
    if (running_)
        running_->stop();
    else
        startNext();
}

void ForecastWorker::drop() {
    next_.reset();
    if (running_) running_->stop();
}

void ForecastWorker::startNext() {
    auto plan = std::make_shared<RenamePlan>(std::move(*next_));
    next_.reset();
    running_ = std::make_unique<WorkAside>([this, plan](const std::atomic<bool>& stop) mutable {
        std::vector<RowProblem> problems;
        if (!stop) problems = rowProblems(*plan, forecastPlan(*plan, cache_.read(*plan, true)));
        plan.reset();  // a large plan is freed here, not on the window's thread
        // Not delivered when this object goes first.
        QMetaObject::invokeMethod(
            this, [this, problems = std::move(problems)] { ended(problems); }, Qt::QueuedConnection);
    });
}

void ForecastWorker::ended(const std::vector<RowProblem>& problems) {
    const bool stopped = running_->stopped();
    running_.reset();  // its thread has as good as ended
    if (!stopped) receiver_(problems);
    if (next_) startNext();
}

}  // namespace kelmora
