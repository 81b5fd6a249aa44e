#include "update/UpdateThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>
#include <optional>

namespace kelmora {

void startUpdateFetch(const QByteArray& address, const FetchLimits& limits, QObject* receiver,
                      std::function<void(const UpdateOffer&)> onOffer) {
    FetchLimits own = limits;
    if (!own.cancel) own.cancel = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::optional<UpdateOffer>>();

    QThread* thread = QThread::create([address, own, result] { *result = CheckForUpdate(address, own); });
    thread->setObjectName(QStringLiteral("update check"));

    // finished() is emitted on the update thread: the offer crosses to the
    // receiver's thread as a queued call, dropped when the receiver is gone.
    QObject::connect(thread, &QThread::finished, receiver, [result, onOffer = std::move(onOffer)] {
        if (*result) onOffer(**result);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    // Leaving the event loop stops a check still under way. Stopping takes a
    // few tens of milliseconds (a hanging name lookup is left behind, not
    // waited for); the short wait lets the thread close its connection first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [thread, cancel = own.cancel] {
            cancel->store(true);
            thread->wait(QDeadlineTimer(1000));
        });
    }
    thread->start();
}

}  // namespace kelmora
