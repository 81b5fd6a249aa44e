/*
 * Finds a file's age in seconds from statx times without opening the file. It prefers the birth
 * time, falls back to the modification time, and saturates instead of wrapping.
 */
#include "filelist/FileAge.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace kelmora {

qint64 currentUtcSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec);
}

qint64 ageFromTimes(const struct statx& times, qint64 nowSeconds) {
    qint64 born;
    if (times.stx_mask & STATX_BTIME) {
        born = times.stx_btime.tv_sec;
    } else if (times.stx_mask & STATX_MTIME) {
        born = times.stx_mtime.tv_sec;
    } else {
        return kUnreadableAge;
    }
    qint64 age;
    // Now minus born can overflow for an extreme stored time: a very negative born means the true
    // age is above the range, so it saturates at the maximum; otherwise it saturates at the
    // minimum.
    if (__builtin_sub_overflow(nowSeconds, born, &age)) {
        return born < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return age;
}

qint64 FileAgeSeconds(int dirFd, const char* name, qint64 nowSeconds) {
    struct statx times {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME | STATX_MTIME, &times) != 0) {
        return kUnreadableAge;
    }
    return ageFromTimes(times, nowSeconds);
}

}  // namespace kelmora
