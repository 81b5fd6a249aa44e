#include "apply/ForecastWorker.h"

#include <QMetaObject>
#include <utility>

namespace kelmora {

ForecastWorker::ForecastWorker(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)), thread_([this] { run(); }) {}

ForecastWorker::~ForecastWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        next_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void ForecastWorker::start(RenamePlan plan) {
    {
        const std::lock_guard lock(mutex_);
        next_ = std::move(plan);
        ++ticket_;
    }
    wake_.notify_one();
}

void ForecastWorker::drop() {
    const std::lock_guard lock(mutex_);
    next_.reset();
    delivered_ = ++ticket_;
}

bool ForecastWorker::busy() const {
    const std::lock_guard lock(mutex_);
    return delivered_ != ticket_;
}

void ForecastWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_; });
        if (stopping_) return;
        std::optional<RenamePlan> plan = std::exchange(next_, std::nullopt);
        const quint64 ticket = ticket_;
        lock.unlock();
        std::vector<RowProblem> problems = rowProblems(*plan, forecastPlan(*plan, cache_.read(*plan, true)));
        // The plan goes here, on this thread, once its problems are known.
        plan.reset();
        lock.lock();
        if (ticket != ticket_) continue;  // a newer plan came meanwhile
        QMetaObject::invokeMethod(
            this, [this, ticket, problems = std::move(problems)] { deliver(ticket, problems); }, Qt::QueuedConnection);
    }
}

void ForecastWorker::deliver(quint64 ticket, const std::vector<RowProblem>& problems) {
    {
        const std::lock_guard lock(mutex_);
        if (ticket != ticket_) return;
        delivered_ = ticket;
    }
    receiver_(problems);
}

}  // namespace kelmora
