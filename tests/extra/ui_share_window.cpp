// The window while 开 始 renames on a share stand-in whose renames wait until
// released (kelmora_delayfs): its event loop keeps running (a timer keeps
// ticking) while a rename waits, and the batch ends as it would have. Needs
// /dev/fuse (exits 77 without).
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Click.h"
#include "DelayMount.h"
#include "LoadedRows.h"
#include "app/MainWindow.h"
#include "text/TextScript.h"

using namespace kelmora;
using kelmora::testing::DelayMount;

class TestShareWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CreateTextScript(); }
    void cleanupTestCase() { ReleaseTextScript(); }

    void timerTicksWhileARenameWaits() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray source = QFile::encodeName(dir.path()) + "/source";
        const QByteArray mountPoint = QFile::encodeName(dir.path()) + "/mount";
        QVERIFY(QDir().mkpath(QString::fromUtf8(source)) && QDir().mkpath(QString::fromUtf8(mountPoint)));
        QList<QByteArray> names;
        for (int i = 0; i < 10; ++i) {
            names << "f" + QByteArray::number(i) + ".txt";
            const int fd = ::open((source + '/' + names.back()).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        DelayMount::Options options;
        options.delayUs = 1000;
        options.holdRenames = true;
        DelayMount mount(KELMORA_DELAYFS, source.toStdString(), mountPoint.toStdString(), options);
        QVERIFY(mount.mounted());

        MainWindow w;
        test::loadRows(w.list(), mountPoint + '/', names);
        for (int r = 0; r < w.list().count(); ++r) w.list().setText(r, ColNewName, "n" + QByteArray::number(r));

        // The ticks of a 10 ms timer and the longest gap between two.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (ticks++ > 0) longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
        std::thread releaser([&] {
            for (int i = 0; i < 1000 && mount.counts()["held"] == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            mount.command("release");
        });
        test::click(w, "超级按钮15");
        timer.stop();
        releaser.join();

        // Ticking all along the 800 ms the first rename waited.
        QVERIFY2(ticks >= 5, QByteArray::number(ticks));
        QVERIFY2(longest < 400, QByteArray::number(longest));
        for (int r = 0; r < w.list().count(); ++r) {
            QCOMPARE(w.list().text(r, ColStatus), lit("成功"));
            QCOMPARE(::access((source + "/n" + QByteArray::number(r) + ".txt").constData(), F_OK), 0);
        }
    }
};

int main(int argc, char** argv) {
    if (!DelayMount::possible()) {
        std::fprintf(stderr, "no /dev/fuse: skipped\n");
        return 77;
    }
    QApplication app(argc, argv);
    TestShareWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_share_window.moc"
