// Looks made ahead of their use: each entry looked at exactly once, and
// before wait returns for it; threads only for looks that prove slow.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "filelist/LookAhead.h"

using kelmora::LookAhead;

class TestLookAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachEntryOnceAndBeforeItsWait_data() {
        QTest::addColumn<int>("count");
        // Each look sleeps this many microseconds; 0 makes it return at once.
        QTest::addColumn<int>("lookUs");  // how long each look takes
        QTest::addColumn<bool>("overlapNow");
        QTest::addColumn<bool>("overlapped");
        QTest::newRow("quick looks: no threads") << 500 << 0 << false << false;
        // With overlapNow false, the 300 µs looks are still expected to end with overlapped()
        // true.
        QTest::newRow("slow looks: threads after a few") << 300 << 300 << false << true;
        QTest::newRow("threads at once") << 500 << 0 << true << true;
        QTest::newRow("threads at once, slow") << 200 << 300 << true << true;
        QTest::newRow("one entry") << 1 << 300 << true << true;
        // With no entries no look runs, so overlapped() is expected to stay false even though
        // overlapNow asks for threads.
        QTest::newRow("no entry") << 0 << 0 << true << false;
    }
    void eachEntryOnceAndBeforeItsWait() {
        QFETCH(int, count);
        QFETCH(int, lookUs);
        QFETCH(bool, overlapNow);
        QFETCH(bool, overlapped);
        // One atomic counter per entry, because looks may run on other threads; each counter must
        // end at exactly 1.
        std::unique_ptr<std::atomic<int>[]> looks(new std::atomic<int>[size_t(count)]);
        for (int i = 0; i < count; ++i) looks[size_t(i)] = 0;
        std::vector<long> found(size_t(count), -1);
        std::atomic<int> atOnce{0}, mostAtOnce{0};
        {
            LookAhead ahead(
                size_t(count),
                [&](size_t i) {
                    const int now = ++atOnce;
                    // Raises mostAtOnce to the largest count of looks running together. It retries
                    // when another thread changed the value in between, and stops once now is no
                    // larger.
                    for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
                    }
                    if (lookUs) std::this_thread::sleep_for(std::chrono::microseconds(lookUs));
                    // found is a plain vector written inside the look; the check after wait only
                    // holds if the write is visible when wait returns.
                    found[i] = long(i) * 7;
                    ++looks[i];
                    --atOnce;
                },
                overlapNow);
            for (int i = 0; i < count; ++i) {
                ahead.wait(size_t(i));
                // What the look kept is there when its wait returns.
                QCOMPARE(found[size_t(i)], long(i) * 7);
            }
            QCOMPARE(ahead.overlapped(), overlapped);
        }
        // Checked after the scope ends, once the LookAhead has been destroyed.
        for (int i = 0; i < count; ++i) QCOMPARE(looks[size_t(i)].load(), 1);
        // Overlapped runs of more than 100 slow looks must have had more than 8 looks running at
        // once; without overlap, at most one ran at a time.
        if (overlapped && lookUs && count > 100) QVERIFY2(mostAtOnce > 8, QByteArray::number(mostAtOnce.load()));
        if (!overlapped) QVERIFY(mostAtOnce <= 1);
    }

    // Dropped half-way, it waits for the looks under way and starts no more:
    // none runs after it is gone, none twice.
    void stopsWhenDropped() {
        // 5000 looks of 500 µs each, with waits only for the first 10, leave most looks unstarted
        // when the LookAhead is dropped.
        constexpr int kCount = 5000;
        std::unique_ptr<std::atomic<int>[]> looks(new std::atomic<int>[kCount]);
        for (int i = 0; i < kCount; ++i) looks[i] = 0;
        std::atomic<bool> gone{false};
        std::atomic<int> afterGone{0};
        {
            LookAhead ahead(
                kCount,
                [&](size_t i) {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    if (gone) ++afterGone;
                    ++looks[i];
                },
                true);
            for (int i = 0; i < 10; ++i) ahead.wait(size_t(i));
        }
        // gone is set only after the destructor returns; the 5 ms sleep then gives any look still
        // running time to show up in afterGone.
        gone = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCOMPARE(afterGone.load(), 0);
        int done = 0;
        for (int i = 0; i < kCount; ++i) {
            QVERIFY(looks[i] <= 1);
            done += looks[i];
        }
        // Fewer than kCount looks done shows that dropping stopped the looks not yet started.
        QVERIFY2(done < kCount, QByteArray::number(done));
    }
};

QTEST_GUILESS_MAIN(TestLookAhead)
#include "test_look_ahead.moc"
