#pragma once
#include <QByteArray>
#include <QObject>
#include <functional>

#include "update/CheckForUpdate.h"

namespace kelmora {

// Starts CheckForUpdate on a thread of its own and returns at once. Nothing
// waits for that thread. When the page offers an update, onOffer runs on the
// receiver's thread (the GUI thread), and only while the receiver still exists.
// When the application leaves its event loop the check is told to stop, so a
// hanging server never keeps the program from ending; the question, if it
// was already asked, is not waited for either.
void startUpdateFetch(const QByteArray& address, const FetchLimits& limits, QObject* receiver,
                      std::function<void(const UpdateOffer&)> onOffer);

}  // namespace kelmora
