// The update check as the window starts it: on a thread of its own, against a
// local server, with the question asked on the GUI thread and the window
// usable all along.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "../update/PageServer.h"
#include "ListCells.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/UpdateStarter.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;
using kelmora::test::PageServer;

namespace {

const char* const kQuestion =
    "程度检测到新版本：1.0.0.2\r\n更新时间：2015-02-01\r\n新版特性修正\r\n\r\n是否更新？是=更新   否=不更新继续使用";

Text pageWithAddress(const char* address) {
    return lit("版本=2[版本]版本表示=1.0.0.2[版本表示]更新时间=2015-02-01[更新时间]新版特性=修正[新版特性]下载地址=") +
           lit(address) + lit("[下载地址]");
}

FetchLimits quick() {
    FetchLimits l;
    l.idleTimeoutMs = 500;
    l.totalTimeoutMs = 2000;
    return l;
}

FetchLimits endless() {
    FetchLimits l;
    l.idleTimeoutMs = 600000;
    l.totalTimeoutMs = 600000;
    l.cancel = std::make_shared<std::atomic<bool>>(false);
    return l;
}

struct Asked {
    QWidget* context;
    Text question;
    Text caption;
    std::function<void(bool)> answer;
};

QMessageBox* visibleMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

void addRows(MainWindow& w, int n) {
    for (int i = 0; i < n; ++i) test::appendRow(w.list());
}

// The program's start and end as main() runs them, with the check pointed at
// a server that never answers, at a page that asks the question, or at a host
// whose name lookup hangs (a preloaded stand-in for the resolver, see
// slow_lookup.cpp). The window is closed once the check is under way (or the
// question is up), and the program must end by itself. Prints what it
// reached, for the parent test.
[[noreturn]] void runProgramScenario(int argc, char** argv, const char* scenario) {
    QApplication app(argc, argv);
    setUpApplication(app);
    PageServer server;
    if (!server.listen()) std::exit(2);
    WindowServices services;
    UpdateCheckHooks& hooks = services.updateCheck;
    hooks.enabled = true;
    hooks.address = server.address();
    hooks.limits = endless();
    hooks.limits.cancel.reset();  // only the program's own ending may stop it
    hooks.open = [](const QUrl&) { std::exit(4); };
    const bool question = std::strcmp(scenario, "question") == 0;
    const bool lookup = std::strcmp(scenario, "lookup") == 0;
    const QString lookupStarted = qEnvironmentVariable("KELMORA_SLOW_LOOKUP_MARK");
    if (question) {
        server.body = pageWithAddress("http://example.org/kelmora.zip");
        hooks.ask = askUpdateQuestionInBox;
    } else if (lookup) {
        hooks.address = "http://slow-lookup.kelmora.test/ruanjian/qivantu.html";
    } else {
        server.mode = PageServer::Mode::Hang;
    }

    QTimer poll;
    runProgram(app, services, [&](MainWindow& window) {
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            const bool reached = question ? visibleMessageBox() != nullptr
                                 : lookup ? QFile::exists(lookupStarted)
                                          : !server.requests.isEmpty();
            if (!reached) return;
            poll.stop();
            std::printf("reached %s\n", scenario);
            std::fflush(stdout);
            window.close();
        });
        poll.start(20);
    });
}

}  // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT

    PageServer* server_ = nullptr;
    QList<Asked> asked_;
    QList<QUrl> opened_;
    // The window's services of the test under way.
    WindowServices services_;

private Q_SLOTS:

    void init() {
        server_ = new PageServer;
        QVERIFY(server_->listen());
        asked_.clear();
        opened_.clear();
        services_ = WindowServices();
        UpdateCheckHooks& hooks = services_.updateCheck;
        hooks.enabled = true;
        hooks.address = server_->address();
        hooks.limits = quick();
        hooks.ask = [this](QWidget* context, const Text& question, const Text& caption,
                           std::function<void(bool)> answer) {
            asked_.append({context, question, caption, std::move(answer)});
        };
        hooks.open = [this](const QUrl& url) { opened_.append(url); };
    }
    void cleanup() { delete server_; }

    void questionAndAnswer_data();
    void questionAndAnswer();
    void windowIsUsableWhileTheCheckHangs();
    void questionBoxLeavesTheWindowUsable_data();
    void questionBoxLeavesTheWindowUsable();
    void questionBoxEndsWithTheWindow();
    void programEndsWithoutWaitingForTheCheck_data();
    void programEndsWithoutWaitingForTheCheck();
};

void TestUpdateWindow::questionAndAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("opened");  // empty: nothing opened

    const QString web = QStringLiteral("http://example.org/kelmora.zip");
    QTest::newRow("yes opens the address") << pageWithAddress("http://example.org/kelmora.zip") << true << true << web;
    QTest::newRow("no opens nothing") << pageWithAddress("http://example.org/kelmora.zip") << true << false
                                      << QString();
    // A page whose address is no web address asks nothing, so nothing can open it.
    QTest::newRow("a file is never offered") << pageWithAddress("file:///etc/passwd") << false << true << QString();
    QTest::newRow("a program is never offered") << pageWithAddress("/usr/bin/xterm") << false << true << QString();
    QTest::newRow("version 1 asks nothing")
        << lit("版本=1[版本]下载地址=http://example.org/[下载地址]") << false << true << QString();
}

void TestUpdateWindow::questionAndAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, asks);
    QFETCH(bool, yes);
    QFETCH(QString, opened);
    server_->body = body;

    MainWindow w(services_);
    w.show();
    QTRY_COMPARE(server_->clientsGone, 1);
    if (asks) {
        QTRY_COMPARE(asked_.size(), 1);
        QCOMPARE(asked_[0].context, &w);
        QCOMPARE(asked_[0].question, lit(kQuestion));
        QCOMPARE(asked_[0].caption, lit("新版本更新提示！"));
        QVERIFY(opened_.isEmpty());  // nothing before the answer
        asked_[0].answer(yes);
    } else {
        QTest::qWait(200);  // the page is read; the check's end has had time to arrive
        QVERIFY(asked_.isEmpty());
    }
    QCOMPARE(opened_.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty()) QCOMPARE(opened_[0].toString(), opened);
    QCOMPARE(server_->requests.size(), 1);
}

void TestUpdateWindow::windowIsUsableWhileTheCheckHangs() {
    server_->mode = PageServer::Mode::Hang;
    services_.updateCheck.limits = endless();
    const auto cancel = services_.updateCheck.limits.cancel;

    {
        MainWindow w(services_);
        w.show();
        addRows(w, 3);
        QTRY_COMPARE(server_->requests.size(), 1);  // the check is waiting on the server
        QTest::mouseClick(w.controls().list.clearList, Qt::LeftButton);
        QCOMPARE(w.list().count(), 0);
        QVERIFY(asked_.isEmpty());
    }
    cancel->store(true);
    QTRY_COMPARE(server_->clientsGone, 1);
}

void TestUpdateWindow::questionBoxLeavesTheWindowUsable_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestUpdateWindow::questionBoxLeavesTheWindowUsable() {
    QFETCH(bool, yes);
    services_.updateCheck.ask = askUpdateQuestionInBox;
    server_->body = pageWithAddress("http://example.org/kelmora.zip");

    MainWindow w(services_);
    w.show();
    QTRY_VERIFY(visibleMessageBox());
    QPointer<QMessageBox> box = visibleMessageBox();
    QCOMPARE(box->parentWidget(), nullptr);
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(box->windowTitle(), QStringLiteral("新版本更新提示！"));
    QCOMPARE(box->text(), QString::fromUtf8(kQuestion).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);

    // The main window answers clicks while the question is open.
    addRows(w, 2);
    QTest::mouseClick(w.controls().list.clearList, Qt::LeftButton);
    QCOMPARE(w.list().count(), 0);
    QVERIFY(opened_.isEmpty());

    QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    QTRY_VERIFY(box.isNull());
    QCOMPARE(opened_, yes ? QList<QUrl>{QUrl(QStringLiteral("http://example.org/kelmora.zip"))} : QList<QUrl>{});
}

void TestUpdateWindow::questionBoxEndsWithTheWindow() {
    services_.updateCheck.ask = askUpdateQuestionInBox;
    server_->body = pageWithAddress("http://example.org/kelmora.zip");
    QPointer<QMessageBox> box;
    {
        MainWindow w(services_);
        w.show();
        QTRY_VERIFY(visibleMessageBox());
        box = visibleMessageBox();
    }
    QVERIFY(box.isNull());
    QVERIFY(opened_.isEmpty());
}

void TestUpdateWindow::programEndsWithoutWaitingForTheCheck_data() {
    QTest::addColumn<QString>("scenario");
    QTest::newRow("check hangs") << QStringLiteral("hang");
    QTest::newRow("question open") << QStringLiteral("question");
#ifdef KELMORA_SLOW_LOOKUP_LIBRARY
    QTest::newRow("name lookup hangs") << QStringLiteral("lookup");
#endif
}

void TestUpdateWindow::programEndsWithoutWaitingForTheCheck() {
    QFETCH(QString, scenario);
    QTemporaryDir marks;
    QVERIFY(marks.isValid());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef KELMORA_SLOW_LOOKUP_LIBRARY
    if (scenario == QLatin1String("lookup")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KELMORA_SLOW_LOOKUP_LIBRARY));
        env.insert(QStringLiteral("KELMORA_SLOW_LOOKUP_MARK"), marks.filePath(QStringLiteral("started")));
        // A sanitizer build wants its runtime first; the stand-in comes first here.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        program.setProcessEnvironment(env);
    }
#endif
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), scenario});
    // The check's own limits are ten minutes, a hanging lookup a minute: only
    // the window's closing ends the program here, and at once.
    QVERIFY(program.waitForReadyRead(60000));
    QElapsedTimer sinceReached;
    sinceReached.start();
    QVERIFY2(program.waitForFinished(120000), "the program did not end after its window closed");
    QVERIFY2(sinceReached.elapsed() < 20000, "the program waited for the update check before it ended");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(program.readAllStandardOutput()).trimmed(), QStringLiteral("reached ") + scenario);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--program") == 0) runProgramScenario(argc, argv, argv[2]);
    QApplication app(argc, argv);
    TestUpdateWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_update_window.moc"
