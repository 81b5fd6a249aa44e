// The age of a file: now minus its birth time, both UTC, 64-bit.
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "filelist/FileAge.h"

using namespace kelmora;

namespace {

// Builds a statx record with only the mask and the two seconds fields set and everything else
// zero, so ageFromTimes sees just the times each row picks, and the mask says which of them count.
struct statx timesOf(unsigned mask, qint64 birth, qint64 modified) {
    struct statx t {};
    t.stx_mask = mask;
    t.stx_btime.tv_sec = birth;
    t.stx_mtime.tv_sec = modified;
    return t;
}

// kMax is both the expected age when no time is readable and the upper bound results clamp to;
// kMin is the lower bound.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

}  // namespace

class TestLoadAge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ageFromTimes_data() {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<qint64>("birth");
        QTest::addColumn<qint64>("modified");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("age");
        const uint both = STATX_BTIME | STATX_MTIME;
        // 2024-03-01 01:00:00 UTC, looked at one hour later, in any time zone.
        QTest::newRow("birth time") << both << qint64(1709254800) << qint64(1709258000) << qint64(1709258400)
                                    << qint64(3600);
        // Both bits are set, so the modification time of 0 is ignored: 1709258400 - 1709258399 =
        // 1.
        QTest::newRow("created in the last hours")
            << both << qint64(1709258399) << qint64(0) << qint64(1709258400) << qint64(1);
        // Only STATX_MTIME is set, so the birth value 5 is ignored: 1600 - 1000 = 600.
        QTest::newRow("no birth time: last modification")
            << uint(STATX_MTIME) << qint64(5) << qint64(1000) << qint64(1600) << qint64(600);
        QTest::newRow("no times: the oldest") << 0u << qint64(5) << qint64(5) << qint64(1600) << kMax;
        // A birth of -6000000000 does not fit in 32 bits; 1 - (-6000000000) = 6000000001 needs a
        // 64-bit subtraction.
        QTest::newRow("beyond 32 bits") << both << qint64(-6000000000) << qint64(0) << qint64(1) << qint64(6000000001);
        QTest::newRow("born in the future") << both << qint64(2000) << qint64(0) << qint64(1000) << qint64(-1000);
        // 1 - kMin is 2^63 + 1, one past what qint64 holds, so the age must stop at kMax instead
        // of wrapping negative; the next row clamps -2 - kMax to kMin the same way.
        QTest::newRow("saturates, no wrap") << both << kMin << qint64(0) << qint64(1) << kMax;
        QTest::newRow("saturates below") << both << kMax << qint64(0) << qint64(-2) << kMin;
    }
    void ageFromTimes() {
        QFETCH(uint, mask);
        QFETCH(qint64, birth);
        QFETCH(qint64, modified);
        QFETCH(qint64, now);
        QFETCH(qint64, age);
        QCOMPARE(kelmora::ageFromTimes(timesOf(mask, birth, modified), now), age);
    }

    void realFileIsAgedByItsBirthNotItsModification() {
        test::Folder dir;
        dir.file("f.txt");
        const QByteArray path = dir.pathOf("f.txt");
        struct statx st {};
        // The birth time is asked for first; when the mask comes back without STATX_BTIME the test
        // skips instead of failing.
        QCOMPARE(statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &st), 0);
        if (!(st.stx_mask & STATX_BTIME)) QSKIP("this file system keeps no birth times");

        // Modified long ago: the age still comes from the birth, a moment ago.
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        // Sets the access and modification times far in the past; the birth time is left as it
        // was, so the age must still be near zero.
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        const qint64 age = FileAgeSeconds(AT_FDCWD, path.constData(), currentUtcSeconds());
        // Allows up to 5 seconds between creating the file and reading the clock; the failure
        // message prints the age.
        QVERIFY2(age >= 0 && age <= 5, QByteArray::number(age));
        // With now fixed at birth + 100 the expected age is exactly 100, whatever the clock says.
        QCOMPARE(FileAgeSeconds(AT_FDCWD, path.constData(), st.stx_btime.tv_sec + 100), qint64(100));
    }

    void unreadableTimesGiveTheOldestAge() {
        test::Folder dir;
        // A missing path and an empty path both give kUnreadableAge instead of an error.
        QCOMPARE(FileAgeSeconds(AT_FDCWD, dir.pathOf("missing").constData(), currentUtcSeconds()), kUnreadableAge);
        QCOMPARE(FileAgeSeconds(AT_FDCWD, "", currentUtcSeconds()), kUnreadableAge);
    }
};

QTEST_GUILESS_MAIN(TestLoadAge)
#include "test_load_age.moc"
