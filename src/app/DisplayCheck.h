#pragma once
// Whether the program can open its window. Without a display Qt's platform
// plugin aborts the process with a core dump; the program looks first and
// says why it cannot start.
#include <QByteArray>
#include <optional>

namespace kelmora {

// Nothing when a window can be shown, else one line (ending in '\n') for
// standard error. Reads QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY; an X
// display on this machine must also answer on its socket.
std::optional<QByteArray> missingDisplay();

}  // namespace kelmora
