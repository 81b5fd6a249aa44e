// Work run aside from the window gives way to the window's thread for the
// processor, and so does every thread the work starts.
#include <sys/resource.h>
#include <unistd.h>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "filelist/LookAhead.h"
#include "filelist/RunAside.h"

using kelmora::LookAhead;
using kelmora::WorkAside;

namespace {

int ownNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }

}  // namespace

class TestRunAside : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workAndItsThreadsGiveWay() {
        const int window = ownNice();
        const int expected = std::min(window + 10, 19);
        constexpr size_t kLooks = 200;
        std::atomic<int> work{-100};
        std::vector<int> looks(kLooks, -100);
        std::atomic<bool> overlapped{false};
        {
            WorkAside aside([&](const std::atomic<bool>&) {
                work = ownNice();
                LookAhead ahead(
                    kLooks, [&](size_t i) { looks[i] = ownNice(); }, true);
                for (size_t i = 0; i < kLooks; ++i) ahead.wait(i);
                overlapped = ahead.overlapped();
            });
            QVERIFY(aside.waitEnded(std::chrono::seconds(30)));
        }
        QCOMPARE(work.load(), expected);
        QVERIFY(overlapped);
        for (size_t i = 0; i < kLooks; ++i) QCOMPARE(looks[i], expected);
        // The window's own thread keeps its priority.
        QCOMPARE(ownNice(), window);
    }
};

QTEST_GUILESS_MAIN(TestRunAside)
#include "test_run_aside.moc"
