#include "app/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QList>
#include <cstddef>
#include <cstring>

namespace kelmora {
namespace {

QByteArray env(const char* name) { return qgetenv(name); }

// Whether an X server listens on this machine's socket for a display such as
// ":0", ":1.0" or "unix:0". Displays on other hosts (or in a form not known
// here) are taken as they are: Qt says so itself when it cannot reach them.
bool localXServerAnswers(const QByteArray& display) {
    QByteArray rest = display;
    if (rest.startsWith("unix:")) rest = rest.mid(4);
    if (!rest.startsWith(':')) return true;
    QByteArray number = rest.mid(1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0) number.truncate(dot);
    bool ok = false;
    number.toInt(&ok);
    if (!ok) return true;
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    // The abstract socket first (what Xorg and Xvfb offer on Linux), then the file.
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return true;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
        const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
        close(fd);
        if (answered) return true;
    }
    return false;
}

}  // namespace

std::optional<QByteArray> missingDisplay() {
    const QByteArray display = env("DISPLAY");
    const QByteArray wayland = env("WAYLAND_DISPLAY");
    // The platforms Qt would try: those named, else X11 or Wayland.
    QList<QByteArray> platforms;
    for (const QByteArray& entry : env("QT_QPA_PLATFORM").split(';')) {
        const qsizetype colon = entry.indexOf(':');  // options follow the name
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (!name.isEmpty()) platforms << name;
    }
    if (platforms.isEmpty()) platforms = {"xcb", "wayland"};
    bool xUnreachable = false;
    QList<QByteArray> unset;  // the variables that would have named a display
    for (const QByteArray& name : platforms) {
        if (name == "xcb") {
            if (display.isEmpty()) {
                unset << "DISPLAY";
            } else if (localXServerAnswers(display)) {
                return std::nullopt;
            } else {
                xUnreachable = true;
            }
        } else if (name.startsWith("wayland")) {
            if (!wayland.isEmpty()) return std::nullopt;
            unset << "WAYLAND_DISPLAY";
        } else {
            // offscreen, vnc, linuxfb, eglfs...: no display server to ask.
            return std::nullopt;
        }
    }
    if (xUnreachable) return "kelmora: 无法连接图形显示 " + display + "，不能打开窗口\n";
    return "kelmora: 没有图形显示（未设置 " + unset.join(" 或 ") + "），不能打开窗口\n";
}

}  // namespace kelmora
