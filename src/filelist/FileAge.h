#pragma once
// How many seconds ago a file was created, read without opening the file
// (opening a FIFO or a device to read its times would hang or have side
// effects).
#include <QtGlobal>
#include <limits>

struct statx;

namespace kelmora {

// The age given to a file whose times cannot be read: it sorts as the oldest.
inline constexpr qint64 kUnreadableAge = std::numeric_limits<qint64>::max();

// Seconds since the Unix epoch, UTC, read now.
qint64 currentUtcSeconds();

// now minus the file's birth time, both UTC, in whole seconds. A file system
// without birth times gives the last modification time in its place; times
// that cannot be read at all give kUnreadableAge. Never wraps: the result
// saturates at the ends of the 64-bit range.
qint64 ageFromTimes(const struct statx& times, qint64 nowSeconds);

// The age of the entry `name` of the folder open as dirFd (or a path relative
// to the working folder with AT_FDCWD). A symbolic link is looked at itself,
// not its target.
qint64 FileAgeSeconds(int dirFd, const char* name, qint64 nowSeconds);

}  // namespace kelmora
