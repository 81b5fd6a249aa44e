#pragma once
// Work that may wait on the disk or a share (making a plan, writing it to
// the journal) run on a thread of its own while the window keeps answering.
#include <atomic>
#include <functional>

#include "filelist/UiPort.h"

namespace kelmora {

// Runs `work` on a thread of its own and returns when it has ended; the
// calling thread meanwhile calls ui.keepResponsive(0, 0) at once and then
// about every 20 ms.
// False when the user cancelled meanwhile: `stop` is then set for the work,
// which may end early. The work must not touch the window; it may read the
// list while the list is busy, since nothing changes it then.
bool runAside(UiPort& ui, const std::function<void(const std::atomic<bool>& stop)>& work);

}  // namespace kelmora
