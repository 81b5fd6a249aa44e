// What a user waits on, timed through the real main window (offscreen
// platform) over a folder in memory (tmpfs): the load through the folder
// picker's path, a preview on each rule page after typing its rule into the
// page's edit boxes, 开 始, the one-click restore and the extension change.
// Each command is timed until it and the list's failure marks are complete,
// beside the bare system calls it cannot do without, measured in the same
// run: readdir + statx of the folder, a renameat2 loop over every file one
// way and back. The clicks are posted to the event loop as a user's are, and
// a 10 ms timer notes the longest gap between two of its ticks: how long the
// window stood still. Memory is read from /proc/self/status: the peak during
// each command above the empty window, per file. Last, preview/apply/restore
// cycles print what each adds to the process beside what it adds to the log.
//
// The history of renames: 开 始 and the restore run twice a round, with the
// journal turned off (KELMORA_NO_JOURNAL=1) and on, the journal in a folder
// of the disk that holds the home folder. Then a batch of every file is
// killed halfway in a child process, and a new window is timed until its
// question about that batch shows, and until the undo that answering yes
// starts is complete; last, page 工具箱 is opened over a history of 100
// batches, beside opening page 关于.
//
//   bench_window [--files 100000,300000] [--rounds 3] [--cycles 5] [--dir PATH]
//                [--platform offscreen]
//
// With --platform xcb (an X server, a D-Bus session with the accessibility
// bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) the window runs as a screen
// reader's user has it: the accessibility bridge on, the log announcing.
//
// Each file count runs in a process of its own, so that one count's memory
// does not hide in the next count's figures.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/ApplyForecastView.h"
#include "app/LoadActions.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "apply/ApplyNewNames.h"
#include "apply/Journal.h"
#include "filelist/Load.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::bench;

namespace {

struct Options {
    std::vector<int> counts{100000, 300000};
    int rounds = 3;
    int cycles = 5;
    std::string dir;
    std::string platform = "offscreen";
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--files") {
            o.counts.clear();
            for (const QByteArray& n : QByteArray::fromStdString(value).split(','))
                if (n.toInt() > 0) o.counts.push_back(n.toInt());
        } else if (key == "--rounds") {
            o.rounds = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--cycles") {
            o.cycles = std::max(0, std::atoi(value.c_str()));
        } else if (key == "--platform") {
            o.platform = value;
        } else if (key == "--dir") {
            o.dir = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            std::exit(2);
        }
    }
    return o;
}

bool isTmpfs(const std::string& path) {
    struct statfs fs {};
    return statfs(path.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC && access(path.c_str(), W_OK) == 0;
}

// A writable tmpfs: /dev/shm, the user's runtime folder, /tmp, or any other
// tmpfs mount.
std::string findTmpfs() {
    std::vector<std::string> candidates{"/dev/shm"};
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) candidates.emplace_back(run);
    candidates.push_back("/run/user/" + std::to_string(getuid()));
    candidates.emplace_back("/tmp");
    std::ifstream mounts("/proc/mounts");
    std::string dev, where, type, rest;
    while (mounts >> dev >> where >> type && std::getline(mounts, rest))
        if (type == "tmpfs") candidates.push_back(where);
    for (const std::string& c : candidates)
        if (isTmpfs(c)) return c;
    return {};
}

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// Makes the peak (VmHWM) start again from the present size.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Memory freed to the allocator but kept by it is not the program's: give it
// back before reading what the process holds.
long settledRssKb() {
    malloc_trim(0);
    return statusKb("VmRSS");
}

// ---- the floors: what the system calls cost on their own ----

double listingFloor(const std::string& folder, long& checksum) {
    QElapsedTimer t;
    t.start();
    DIR* d = opendir(folder.c_str());
    if (!d) return -1;
    const int fd = dirfd(d);
    while (const dirent* e = readdir(d)) {
        struct statx st {};
        if (statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &st) == 0 &&
            !S_ISDIR(st.stx_mode))
            checksum += long(st.stx_btime.tv_sec & 1) + 1;
    }
    closedir(d);
    return msSince(t);
}

double renameFloor(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < from.size(); ++i)
        if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0) {
            std::perror("renameat2");
            std::exit(1);
        }
    return msSince(t);
}

// ---- driving the window ----

struct Outcome {
    double returnedMs = 0;  // the click handler gave the window back
    double doneMs = 0;      // the command and its marks are complete
    double maxGapMs = 0;    // longest stand-still of the event loop
    double peakKb = 0;      // peak memory during the command
};

// Posts a click to the event loop and runs the loop until the command and
// the marks it causes are done, noting the longest interval between two
// ticks of a 10 ms timer.
Outcome runCommand(MainWindow& w, const std::function<void()>& click) {
    Outcome o;
    resetPeak();
    QElapsedTimer clock, sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        o.maxGapMs = std::max(o.maxGapMs, msSince(sinceTick));
        sinceTick.start();
    });
    bool returned = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (returned && !w.applyForecast().pending() && !w.list().isBusy()) loop.quit();
    });
    clock.start();
    sinceTick.start();
    ticks.start();
    QTimer::singleShot(0, [&] {
        click();
        returned = true;
        o.returnedMs = msSince(clock);
    });
    poll.start();
    loop.exec();
    o.doneMs = msSince(clock);
    o.maxGapMs = std::max(o.maxGapMs, msSince(sinceTick));
    ticks.stop();
    o.peakKb = double(statusKb("VmHWM"));
    return o;
}

// The longest gap of the same 10 ms timer while the window has nothing to
// do: what the machine's scheduling alone costs, the gaps' baseline.
double idleGapMs(int forMs) {
    double gap = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        gap = std::max(gap, msSince(sinceTick));
        sinceTick.start();
    });
    QEventLoop loop;
    QTimer::singleShot(forMs, &loop, &QEventLoop::quit);
    sinceTick.start();
    ticks.start();
    loop.exec();
    return gap;
}

void clickButton(MainWindow& w, const char* name) {
    auto* b = w.findChild<QAbstractButton*>(QString::fromUtf8(name));
    if (!b) {
        std::fprintf(stderr, "no button %s\n", name);
        std::exit(1);
    }
    b->click();
}

// Types a text into an edit box as a user does: select what is there, type.
void typeInto(MainWindow& w, const char* name, const char* text) {
    auto* e = w.findChild<QLineEdit*>(QString::fromUtf8(name));
    if (!e) {
        std::fprintf(stderr, "no edit box %s\n", name);
        std::exit(1);
    }
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromUtf8(text));
}

void showPage(MainWindow& w, int page) {
    if (auto* tabs = w.findChild<QTabWidget*>(QString::fromUtf8("高级选择夹1"))) tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();
}

// Answers every question box with Yes while alive.
class YesSayer {
public:
    YesSayer() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    timer_.stop();
                    yes->click();
                }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

qint64 logBytes(MainWindow& w) { return w.logPanel()->toPlainText().toUtf8().size(); }

// The C library's renames, until the process is killed before the n-th.
class KilledAt : public RenameSystem {
public:
    explicit KilledAt(int n) : left_(n) {}
    int renameat2(int oldDirFd, const char* oldName, int newDirFd, const char* newName, unsigned int flags) override {
        if (--left_ <= 0) raise(SIGKILL);
        return RenameSystem::renameat2(oldDirFd, oldName, newDirFd, newName, flags);
    }

private:
    int left_;
};

// Runs the event loop until a question box shows; gives how long that took
// from `clock`'s start, answers it Yes and runs on until the command that
// asked returns (its time in `afterMs`).
double untilQuestion(const QElapsedTimer& clock, double& afterMs) {
    double shownMs = -1;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownMs = msSince(clock);
            poll.stop();
            loop.quit();  // once the undo that Yes starts is over
            box->button(QMessageBox::Yes)->click();
        } else if (clock.elapsed() > 60000) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    afterMs = msSince(clock) - shownMs;
    return shownMs;
}

// A history of 100 small batches in the folder's journal.
void fillHistory(int batches) {
    Journal& journal = Journal::program();
    for (int b = 0; b < batches; ++b) {
        std::unique_ptr<BatchRecord> r = journal.begin(JournalCommand::Apply);
        if (!r) return;
        r->addFolder({"/tmp/bench-history-" + QByteArray::number(b) + "/", 1, quint64(b + 1)});
        for (int i = 0; i < 100; ++i)
            r->addStep(i, 0, FileName("a" + QByteArray::number(i)), FileName("b" + QByteArray::number(i)),
                       FileIdentity{false, quint64(i + 1), 0, 0});
        if (!r->commitPlan()) return;
        for (int i = 0; i < 100; ++i) r->outcome(i, true);
        r->close(100, false);
    }
}

struct Row {
    std::vector<double> returned, done, gap, peak, floor;
    const char* floorName = "";
};

int runCount(const Options& o, int count, const std::string& parent) {
    const std::string folder = makeFolder(parent, "kelmora-window");
    if (folder.empty()) return 1;
    // Mostly plain names, one in ten Chinese.
    std::vector<std::string> paths, moved;
    paths.reserve(size_t(count));
    moved.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 10 == 0)
            std::snprintf(name, sizeof name, "照片 %06d.final.jpg", i);
        else
            std::snprintf(name, sizeof name, "document_%06d.txt", i);
        paths.push_back(folder + '/' + name);
        moved.push_back(folder + "/x_" + name);
        if (!createFile(paths.back().c_str())) return 1;
    }

    // The journal on the disk that holds the home folder, in a folder of
    // the benchmark's own.
    const char* home = std::getenv("HOME");
    const std::string state = makeFolder(home && *home ? home : "/tmp", ".kelmora-bench-state");
    if (state.empty()) return 1;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state));
    std::vector<double> questionMs, undoMs, undoFloor, pageMs, otherPageMs;
    const QString folderText = QFile::decodeName(QByteArray::fromStdString(folder));
    WindowServices services;
    services.pickFolder = [folderText](QWidget*, const QString&, const QString&) { return folderText; };
    long checksum = 0;
    {
        MainWindow w(services);
        w.show();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const long emptyKb = settledRssKb();

        std::vector<std::string> order;
        std::map<std::string, Row> rows;
        auto record = [&](const std::string& name, const Outcome& out, double floor, const char* floorName) {
            if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
            Row& r = rows[name];
            r.returned.push_back(out.returnedMs);
            r.done.push_back(out.doneMs);
            r.gap.push_back(out.maxGapMs);
            r.peak.push_back((out.peakKb - double(emptyKb)) * 1024.0 / count);
            r.floor.push_back(floor);
            r.floorName = floorName;
        };
        auto expectRows = [&](const char* after) {
            if (w.list().count() != count) {
                std::fprintf(stderr, "after %s: %d rows of %d\n", after, w.list().count(), count);
                std::exit(1);
            }
        };

        std::vector<double> idleGaps;
        for (int round = 0; round < o.rounds; ++round) {
            idleGaps.push_back(idleGapMs(1000));
            const double forward = renameFloor(paths, moved);
            const double back = renameFloor(moved, paths);
            const double listing = listingFloor(folder, checksum);

            record("load", runCommand(w, [&] { clickButton(w, "载入目录按钮"); }), listing, "readdir+statx");
            expectRows("the load");

            showPage(w, 0);
            typeInto(w, "替换文本编辑框", "document");
            typeInto(w, "替换文本编辑框2", "doc");
            record("preview 替换", runCommand(w, [&] { clickButton(w, "替换预览按钮8"); }), listing, "readdir+statx");
            showPage(w, 1);
            typeInto(w, "编辑框4", "_");
            record("preview 删除", runCommand(w, [&] { clickButton(w, "超级按钮11"); }), listing, "readdir+statx");
            showPage(w, 3);
            typeInto(w, "编辑框13", "1");
            record("preview 排序", runCommand(w, [&] { clickButton(w, "超级按钮17"); }), listing, "readdir+statx");
            showPage(w, 2);
            typeInto(w, "编辑框7", "p_");
            record("preview 添加", runCommand(w, [&] { clickButton(w, "超级按钮14"); }), listing, "readdir+statx");

            // The program's journal is swapped as the variable changes, and
            // closing one folds its write-ahead log into its file: that is
            // done here, outside the commands timed, as a user never has it.
            qputenv("KELMORA_NO_JOURNAL", "1");
            Journal::program();
            record("开 始, no journal", runCommand(w, [&] { clickButton(w, "超级按钮15"); }), forward,
                   "renameat2 one way");
            record("restore, no journal", runCommand(w, [&] { clickButton(w, "超级按钮1"); }), back, "renameat2 back");
            qunsetenv("KELMORA_NO_JOURNAL");
            Journal::program();
            runCommand(w, [&] { clickButton(w, "超级按钮14"); });
            record("开 始", runCommand(w, [&] { clickButton(w, "超级按钮15"); }), forward, "renameat2 one way");
            record("restore", runCommand(w, [&] { clickButton(w, "超级按钮1"); }), back, "renameat2 back");

            showPage(w, 4);
            typeInto(w, "编辑框15", ".bak");
            {
                YesSayer yes;
                record("extension change", runCommand(w, [&] { clickButton(w, "替换预览按钮1"); }), forward,
                       "renameat2 one way");
            }
            record("restore (extension)", runCommand(w, [&] { clickButton(w, "超级按钮1"); }), back, "renameat2 back");
            expectRows("the restore");
            for (const std::string& p : paths)
                if (access(p.c_str(), F_OK) != 0) {
                    std::fprintf(stderr, "not restored: %s\n", p.c_str());
                    return 1;
                }

            // A batch of every file killed halfway, then a window started.
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                FileListModel list;
                NullUi quiet;
                loadFolderCommand(list, quiet, QByteArray::fromStdString(folder));
                for (int r = 0; r < list.count(); ++r)
                    list.row(r).setCell(ColNewName, "x_" + list.row(r).cell(ColCurrentName).toByteArray());
                KilledAt killed(count / 2);
                ApplyNewNames(list, quiet, killed);
                std::_Exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            {
                QElapsedTimer clock;
                clock.start();
                MainWindow again(services);
                again.show();
                double undo = 0;
                questionMs.push_back(untilQuestion(clock, undo));
                undoMs.push_back(undo);
                if (!again.logPanel()->toPlainText().contains(QStringLiteral("撤销结束"))) {
                    std::fprintf(stderr, "no undo after the question\n");
                    return 1;
                }
            }
            undoFloor.push_back(back / 2);
            for (const std::string& p : paths)
                if (access(p.c_str(), F_OK) != 0) {
                    std::fprintf(stderr, "not recovered: %s\n", p.c_str());
                    return 1;
                }
        }

        // Page 工具箱 over a history of 100 batches, beside page 关于.
        {
            const std::string pages = makeFolder(state, "history");
            qputenv("XDG_STATE_HOME", QByteArray::fromStdString(pages));
            fillHistory(100);
            auto* tabs = w.findChild<QTabWidget*>(QString::fromUtf8("高级选择夹1"));
            for (int i = 0; i < 5; ++i) {
                showPage(w, 0);
                QElapsedTimer t;
                t.start();
                tabs->setCurrentIndex(6);
                w.repaint();
                otherPageMs.push_back(msSince(t));
                showPage(w, 0);
                t.start();
                tabs->setCurrentIndex(5);
                w.repaint();
                pageMs.push_back(msSince(t));
            }
            auto* view = w.findChild<QTableView*>(QString::fromUtf8("改名记录列表框"));
            if (!view || view->model()->rowCount() != 100) {
                std::fprintf(stderr, "page 工具箱 shows %d batches\n", view ? view->model()->rowCount() : -1);
                return 1;
            }
        }

        std::printf("files: %d in %s (%s), %d rounds, medians (checksum %ld)\n", count, parent.c_str(),
                    isTmpfs(parent) ? "tmpfs" : "not tmpfs", o.rounds, checksum);
        std::printf("platform: %s, accessibility %s\n", o.platform.c_str(),
                    QAccessible::isActive() ? "active" : "not active");
        std::printf("empty window: %.1f MB resident\n", double(emptyKb) / 1024.0);
        std::printf("longest gap of the idle event loop over a second (baseline of the gaps): %.1f ms\n",
                    median(idleGaps));
        std::printf("%-20s %10s %10s %10s  %-18s %6s %9s %12s\n", "command", "returned", "complete", "floor",
                    "(floor of)", "ratio", "max gap", "peak B/file");
        // Peaks are those of the first round: later rounds start with the
        // log of the earlier ones.
        double worstPeak = 0;
        for (const std::string& name : order) {
            const Row& r = rows[name];
            const double done = median(r.done), floor = median(r.floor);
            worstPeak = std::max(worstPeak, r.peak.front());
            std::printf("%-*s %8.1f ms %7.1f ms %7.1f ms  %-18s %6.2f %6.1f ms %12.0f\n",
                        int(20 + name.size() - QString::fromStdString(name).size()), name.c_str(), median(r.returned),
                        done, floor, r.floorName, done / floor, median(r.gap), r.peak.front());
        }
        std::printf("peak memory above the empty window, worst command of the first round: %.0f bytes per file\n",
                    worstPeak);
        std::printf("with the journal beside without: 开 始 %.2fx, restore %.2fx\n",
                    median(rows["开 始"].done) / median(rows["开 始, no journal"].done),
                    median(rows["restore"].done) / median(rows["restore, no journal"].done));
        std::printf(
            "after a kill halfway through a batch of %d: the question %.1f ms after start; the undo of %d "
            "files %.1f ms, floor (renameat2 of as many) %.1f ms, ratio %.2f\n",
            count, median(questionMs), count / 2, median(undoMs), median(undoFloor),
            median(undoMs) / median(undoFloor));
        std::printf("page 工具箱 with 100 batches opens in %.1f ms; page 关于 in %.1f ms\n", median(pageMs),
                    median(otherPageMs));

        // Cycles of preview, apply and restore: what each leaves behind.
        showPage(w, 2);
        for (int c = 1; c <= o.cycles; ++c) {
            const long before = settledRssKb();
            const qint64 logBefore = logBytes(w);
            runCommand(w, [&] { clickButton(w, "超级按钮14"); });
            runCommand(w, [&] { clickButton(w, "超级按钮15"); });
            runCommand(w, [&] { clickButton(w, "超级按钮1"); });
            const long after = settledRssKb();
            const qint64 logAdded = logBytes(w) - logBefore;
            settledRssKb();
            std::printf(
                "cycle %d: resident %.1f -> %.1f MB, added %.1f MB; the log's text added %.1f MB "
                "(ratio %.2f)\n",
                c, double(before) / 1024.0, double(after) / 1024.0, double(after - before) / 1024.0,
                double(logAdded) / 1048576.0, double(after - before) * 1024.0 / double(logAdded));
        }
    }
    QDir(QString::fromStdString(state)).removeRecursively();
    for (const std::string& p : paths) ::unlink(p.c_str());
    ::rmdir(folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setUpMemory();
    const Options o = parse(argc, argv);
    const std::string parent = o.dir.empty() ? findTmpfs() : o.dir;
    if (parent.empty()) {
        std::fprintf(stderr, "no writable tmpfs found; name a folder with --dir\n");
        return 1;
    }
    if (!isTmpfs(parent)) std::printf("note: %s is not a tmpfs\n", parent.c_str());

    // Several counts: one child process each.
    if (o.counts.size() > 1) {
        int rc = 0;
        for (int count : o.counts) {
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                const std::string n = std::to_string(count), r = std::to_string(o.rounds), c = std::to_string(o.cycles);
                execl("/proc/self/exe", argv[0], "--files", n.c_str(), "--rounds", r.c_str(), "--cycles", c.c_str(),
                      "--dir", parent.c_str(), "--platform", o.platform.c_str(), static_cast<char*>(nullptr));
                std::perror("exec");
                std::_Exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) rc = 1;
            std::printf("\n");
        }
        return rc;
    }

    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(o.platform));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray run = QByteArray("/tmp/runtime-") + QByteArray::number(getuid());
        ::mkdir(run.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", run);
    }
    QApplication app(argc, argv);
    setUpApplication(app);
    return o.counts.empty() ? 2 : runCount(o, o.counts.front(), parent);
}
