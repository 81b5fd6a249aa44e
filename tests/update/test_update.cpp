// The update check without the window: reading fields, the page fetch against
// a local server, and the hand-over from the update thread.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "PageServer.h"
#include "text/Text.h"
#include "update/CheckForUpdate.h"
#include "update/DownloadAddress.h"
#include "update/ExtractField.h"
#include "update/FetchUpdatePage.h"
#include "update/UpdateThread.h"

using namespace kelmora;
using kelmora::test::PageServer;

namespace {

const char* const kFullPage =
    "版本=2[版本]版本表示=1.0.0.2[版本表示]更新时间=2015-02-01[更新时间]新版特性=修正[新版特性]"
    "下载地址=http://example.org/kelmora.zip[下载地址]";

// Builds the form a successful fetch returns: the body followed by spaces up to kUpdatePageBytes.
// The argument must not be longer than that, or the count of spaces would be negative.
Text padded(const Text& t) { return t + Text(kUpdatePageBytes - t.size(), ' '); }

// The fetch blocks its thread while the local server answers on this one:
// it runs on a thread of its own, and this one serves until it is done.
template <typename Result>
Result aside(const std::function<Result()>& work) {
    // Default-constructed here and written by the worker thread; it is read only after wait()
    // below, so the write is done before the read.
    Result result;
    // The lambda takes result and work by reference; both outlive the thread because this function
    // waits for it before returning.
    QThread* thread = QThread::create([&] { result = work(); });
    QEventLoop loop;
    // Connected before start(): finished is emitted on the worker thread and queued to the loop,
    // so even a fetch that ends at once leaves a quit waiting for exec().
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Runs this thread's events, which is where every PageServer socket is read and written;
    // without this loop the fetch would wait on a server that never answers.
    loop.exec();
    // finished is emitted just before the thread's run ends, so wait() is needed before the
    // QThread is deleted and before result is returned.
    thread->wait();
    delete thread;
    return result;
}

// Only the page text is kept. address and limits are captured by reference, and they outlive the
// call because aside returns only once the thread has ended.
Text fetch(const QByteArray& address, const FetchLimits& limits) {
    return aside<Text>([&] { return FetchUpdatePage(address, limits).text; });
}

// Same as fetch, but runs the whole check, page reading included, and returns the offer or
// nothing.
std::optional<UpdateOffer> check(const QByteArray& address, const FetchLimits& limits) {
    return aside<std::optional<UpdateOffer>>([&] { return CheckForUpdate(address, limits); });
}

// Short limits so that the failing cases end within a second: 300 ms without a byte, or 800 ms in
// all. A server that trickles a byte every 100 ms never trips the first, only the second.
FetchLimits quick() {
    FetchLimits l;
    l.idleTimeoutMs = 300;
    l.totalTimeoutMs = 800;
    return l;
}

}  // namespace

class TestUpdate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pure functions on bytes: no server, no thread.
    void extractField_data();
    void extractField();
    void readsUpdatePage_data();
    void readsUpdatePage();
    void openableAddress_data();
    void openableAddress();

    // Fetches and checks against a PageServer served by this thread, each run through aside.
    void fetchTakesTheBody_data();
    void fetchTakesTheBody();
    void fetchAsksTheServerEachTime();
    void fetchFailsQuietly_data();
    void fetchFailsQuietly();
    void fetchStopsAtTheLimitOfAHugeBody();
    void fetchReadsEveryFormOfReply_data();
    void fetchReadsEveryFormOfReply();
    void fetchFollowsRedirects();
    void fetchEndsAtOnceOnEndlessHeaders();
    void fetchIgnoresProxySettings();
    void checkForUpdate_data();
    void checkForUpdate();
    void checkAsksOnlyForAWholePage_data();
    void checkAsksOnlyForAWholePage();

    // startUpdateFetch runs its fetch on a thread of its own, so these call it directly and let
    // the QTRY_ waits run this thread's events.
    void threadReturnsAtOnceAndHandsOverTheOffer();
    void threadDropsTheOfferWhenTheReceiverIsGone();
    void cancelStopsAHangingCheck();
    void cancelStopsAHangingNameLookup();
};

void TestUpdate::extractField_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("expected");
    auto row = [](const char* name, const char* page, const char* key, const char* marker, const char* expected) {
        QTest::newRow(name) << lit(page) << lit(key) << lit(marker) << lit(expected);
    };
    // The value is what lies between the end of the key and the first marker after it: here 12.
    row("well formed", "x版本=12[版本]y", "版本=", "[版本]", "12");
    row("empty value", "版本=[版本]", "版本=", "[版本]", "");
    // Only the first key is used, and its value ends at the first marker after it.
    row("first key wins", "版本=2[版本]版本=3[版本]", "版本=", "[版本]", "2");
    // The marker is searched for only after the key, so a marker that comes earlier gives an empty
    // value.
    row("marker only before the key", "[版本]版本=2", "版本=", "[版本]", "");
    // A key with no marker after it gives an empty value, not the rest of the page.
    row("key without marker", "版本=2 and nothing more", "版本=", "[版本]", "");
    // The key (5 bytes) is absent: the value runs from byte 4 to the first marker.
    row("no key, marker present", "abcdef[版本]xyz", "版本=", "[版本]", "def");
    // The search for the marker starts at byte 4, inside the first marker: it
    // finds the second one, and the value starts at the second byte of '版'.
    QTest::newRow("no key, marker too early")
        << lit("a[版本]bcdefg[版本]") << lit("版本=") << lit("[版本]") << lit("a[版本]bcdefg").mid(3);
    row("neither", "nothing here", "版本=", "[版本]", "");
    // The key is matched without regard to letter case: ver= finds VER=.
    row("key ignores letter case", "VER=3[ver]", "ver=", "[ver]", "3");
    // The marker is matched with letter case kept: [ver] does not find [VER], so the value is
    // empty.
    row("marker keeps letter case", "ver=3[VER]", "ver=", "[ver]", "");
    // Anything up to the field's own marker belongs to the value, another field's marker included:
    // 1[b]2.
    row("value spans other fields", "a=1[b]2[a]", "a=", "[a]", "1[b]2");
}

// An empty expected value covers every case in which the field is not found.
void TestUpdate::extractField() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, expected);
    QCOMPARE(ExtractField(page, key, marker), expected);
}

void TestUpdate::readsUpdatePage_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QByteArray>("address");

    const char* fullQuestion =
        "程度检测到新版本：1.0.0.2\r\n更新时间：2015-02-01\r\n新版特性修正\r\n\r\n是否更新？是=更新   "
        "否=不更新继续使用";
    QTest::newRow("all five fields") << lit(kFullPage) << true << lit(fullQuestion)
                                     << lit("http://example.org/kelmora.zip");
    // The order of the fields does not matter, nor does markup such as <p> between them.
    QTest::newRow("fields in another order")
        << lit("下载地址=http://example.org/kelmora.zip[下载地址]新版特性=修正[新版特性]更新时间=2015-02-01[更新时间]"
               "版本表示=1.0.0.2[版本表示]<p>版本=2[版本]")
        << true << lit(fullQuestion) << lit("http://example.org/kelmora.zip");
    // A full-width digit two counts as version 2. The label, time and features that are missing
    // leave their places in the question empty, and an offer is still made.
    QTest::newRow("full-width two")
        << lit("版本=２[版本]下载地址=https://a.example/k.zip[下载地址]") << true
        << lit("程度检测到新版本：\r\n更新时间：\r\n新版特性\r\n\r\n是否更新？是=更新   否=不更新继续使用")
        << lit("https://a.example/k.zip");
    // A Yes that could open nothing is never asked for.
    for (const char* address : {"", "abc", "file:///etc/passwd", "/usr/bin/xterm", "ftp://a.example/k.zip", "http://"})
        QTest::newRow(qPrintable(QStringLiteral("address '%1'").arg(QLatin1String(address))))
            << lit((QByteArray("版本=2[版本]下载地址=") + address + "[下载地址]").constData()) << false << Text()
            << Text();
    // An offer needs a download address; without one, nothing is offered.
    QTest::newRow("no address field") << lit("版本=2[版本]版本表示=1.0.0.2[版本表示]") << false << Text() << Text();
    // The label's marker is missing, so the label reads as empty, yet the other fields are read
    // and the offer is made.
    QTest::newRow("label without closing marker")
        << lit("版本=5[版本]版本表示=1.0.0.5 更新时间=today[更新时间]下载地址=http://a.example/[下载地址]") << true
        << lit("程度检测到新版本：\r\n更新时间：today\r\n新版特性\r\n\r\n是否更新？是=更新   否=不更新继续使用")
        << lit("http://a.example/");
    // Versions 1, 0, -3, a word and an empty value all give no offer, while 2 above does.
    for (const char* v : {"1", "0", "-3", "abc", ""})
        QTest::newRow(qPrintable(QStringLiteral("version '%1'").arg(QLatin1String(v))))
            << lit((QByteArray("版本=") + v + "[版本]下载地址=http://a.example/[下载地址]").constData()) << false
            << Text() << Text();
    // Without its marker the version reads as empty, so no offer is made although the address is
    // whole.
    QTest::newRow("version without closing marker")
        << lit("版本=9 下载地址=http://a.example/[下载地址]") << false << Text() << Text();
    // A page of spaces is what a failed fetch returns, and it offers nothing.
    QTest::newRow("1000 spaces") << Text(kUpdatePageBytes, ' ') << false << Text() << Text();
}

// question and address are compared only when an offer is made.
void TestUpdate::readsUpdatePage() {
    QFETCH(QByteArray, page);
    QFETCH(bool, offered);
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, address);
    const std::optional<UpdateOffer> offer = readUpdatePage(page);
    QCOMPARE(offer.has_value(), offered);
    if (offer) {
        QCOMPARE(offer->question, question);
        QCOMPARE(offer->address, address);
    }
}

void TestUpdate::openableAddress_data() {
    QTest::addColumn<QByteArray>("address");
    // Each row gives the URL's string form after reading; an empty one means the address is
    // refused.
    QTest::addColumn<QString>("opened");  // empty: not opened
    QTest::newRow("http") << lit("http://example.org/a.zip") << QStringLiteral("http://example.org/a.zip");
    // An upper-case scheme is accepted and given back in lower case.
    QTest::newRow("https, upper-case scheme") << lit("HTTPS://example.org/") << QStringLiteral("https://example.org/");
    // Blanks around the address, a trailing CR LF among them, are dropped.
    QTest::newRow("blanks around") << lit(" http://example.org/\r\n") << QStringLiteral("http://example.org/");
    // The string form keeps the Chinese path as it stands, not percent-encoded.
    QTest::newRow("chinese path") << lit("http://example.org/下载") << QStringLiteral("http://example.org/下载");
    QTest::newRow("file") << lit("file:///etc/passwd") << QString();
    QTest::newRow("local path") << lit("/usr/bin/xterm") << QString();
    QTest::newRow("bare word") << lit("abc") << QString();
    QTest::newRow("empty") << Text() << QString();
    QTest::newRow("ftp") << lit("ftp://example.org/a.zip") << QString();
    QTest::newRow("javascript") << lit("javascript:alert(1)") << QString();
    // The scheme is http but the host is empty, so the address is refused.
    QTest::newRow("http without host") << lit("http:///etc/passwd") << QString();
}

// A refused address must give no URL at all, not an empty one.
void TestUpdate::openableAddress() {
    QFETCH(QByteArray, address);
    QFETCH(QString, opened);
    const std::optional<QUrl> url = openableDownloadAddress(address);
    QCOMPARE(url.has_value(), !opened.isEmpty());
    if (url) QCOMPARE(url->toString(), opened);
}

void TestUpdate::fetchTakesTheBody_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("page") << QByteArray("200 OK") << lit(kFullPage) << padded(lit(kFullPage));
    QTest::newRow("empty body") << QByteArray("200 OK") << Text() << padded(Text());
    // The status is not checked: an error page is returned like any other body.
    QTest::newRow("error page read like any body")
        << QByteArray("404 Not Found") << Text("<h1>Not Found</h1>") << padded("<h1>Not Found</h1>");
    // 1501 bytes: 999 a, then b, c and 500 d. The fetch keeps the first 1000 bytes, 999 a and the
    // b, so no spaces are added.
    const Text longBody = Text(999, 'a') + "bc" + Text(500, 'd');
    QTest::newRow("first 1000 bytes of a longer body") << QByteArray("200 OK") << longBody << longBody.left(1000);
    // The body is cut at its first zero byte: ab\0cd gives the 2 bytes ab, with no spaces after
    // them.
    QTest::newRow("cut at the first zero byte") << QByteArray("200 OK") << Text("ab\0cd", 5) << Text("ab");
}

void TestUpdate::fetchTakesTheBody() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    PageServer server;
    QVERIFY(server.listen());
    server.status = status;
    server.body = body;
    QCOMPARE(fetch(server.address(), quick()), expected);
    // One fetch, one request: a body of any kind is taken without asking again.
    QCOMPARE(server.requests.size(), 1);
}

void TestUpdate::fetchAsksTheServerEachTime() {
    PageServer server;
    QVERIFY(server.listen());
    server.body = "x";
    // Anchored to the start of the head: the request line must be a GET of the page's path with ?
    // and a number added, over HTTP/1.1.
    const QRegularExpression line(QStringLiteral("^GET /ruanjian/qivantu\\.html\\?([0-9]+) HTTP/1\\.1\r\n"));
    QSet<int> numbers;
    // Four fetches from the same server, each returning the same body.
    for (int i = 0; i < 4; ++i) QCOMPARE(fetch(server.address(), quick()), padded("x"));
    QCOMPARE(server.requests.size(), 4);
    for (const QByteArray& head : server.requests) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(head));
        QVERIFY2(m.hasMatch(), head.constData());
        const int n = m.captured(1).toInt();
        // Each number must lie between 1 and 10000, both ends included.
        QVERIFY2(n >= 1 && n <= 10000, head.constData());
        numbers.insert(n);
        // Header names are compared in lower case; each value must be exactly no-cache, with one
        // space after the colon.
        const QByteArray lower = head.toLower();
        QVERIFY2(lower.contains("\r\ncache-control: no-cache\r\n"), head.constData());
        QVERIFY2(lower.contains("\r\npragma: no-cache\r\n"), head.constData());
    }
    // Four draws from 10000 numbers are all alike once in 10^12 runs.
    QVERIFY(numbers.size() > 1);
}

void TestUpdate::fetchFailsQuietly_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");
    const Text spaces(kUpdatePageBytes, ' ');
    // The port was free a moment ago and nobody listens on it now, so the connection is refused.
    QTest::newRow("refused") << PageServer::refusedAddress() << int(PageServer::Mode::Answer) << spaces;
    // The server reads the request and stays silent, so the 300 ms without bytes ends the fetch.
    QTest::newRow("never answers") << QByteArray() << int(PageServer::Mode::Hang) << spaces;
    // Bytes keep coming, so only the limit on the whole request ends it.
    QTest::newRow("never finishes") << QByteArray() << int(PageServer::Mode::Trickle) << QByteArray("x");
    // A file address is refused before any request is made.
    QTest::newRow("not a web address") << QByteArray("file:///etc/hostname") << int(PageServer::Mode::Answer) << spaces;
    // A name under .invalid never resolves, so the fetch fails at the name lookup.
    QTest::newRow("reserved host") << QByteArray("http://update.example.invalid/ruanjian/qivantu.html")
                                   << int(PageServer::Mode::Answer) << spaces;
}

// mode is stored as an int in the rows and cast back to the enum here.
void TestUpdate::fetchFailsQuietly() {
    QFETCH(QByteArray, address);
    QFETCH(int, mode);
    QFETCH(QByteArray, expected);
    PageServer server;
    QVERIFY(server.listen());
    server.mode = PageServer::Mode(mode);
    // An empty address in a row means this server's own address.
    if (address.isEmpty()) address = server.address();

    const Text page = fetch(address, quick());
    // Every failure still returns a page of full length.
    QCOMPARE(page.size(), kUpdatePageBytes);
    // At one byte per 100 ms and 800 ms in all, only a few x arrive, followed by the spaces that
    // fill the page.
    if (server.mode == PageServer::Mode::Trickle) {
        QVERIFY(page.startsWith(expected));  // what trickled in before the limit
        QVERIFY(page.endsWith(' '));
        QVERIFY(server.bodyBytesSent < 100);
    } else {
        QCOMPARE(page, expected);
    }
    // Every connection that carried a request must be closed by the client; for the rows that
    // never reach the server both counts stay 0.
    QTRY_COMPARE(server.clientsGone, server.requests.size());
}

// Endless announces 64 MiB and writes only while less than 256 KiB waits in the socket, so
// bodyBytesSent grows only as fast as the client reads.
void TestUpdate::fetchStopsAtTheLimitOfAHugeBody() {
    PageServer server;
    QVERIFY(server.listen());
    server.mode = PageServer::Mode::Endless;
    FetchLimits limits;  // the program's own limits: the body must end the request, not a timeout
    // The page is the first kUpdatePageBytes of the body, all x, with no spaces.
    QCOMPARE(fetch(server.address(), limits), Text(kUpdatePageBytes, 'x'));
    QTRY_COMPARE(server.clientsGone, 1);
    qInfo("body bytes sent before the client stopped: %lld of %lld", server.bodyBytesSent, server.endlessBytes);
    // The client must stop reading long before the end: under 16 MiB of the 64 MiB announced.
    QVERIFY2(server.bodyBytesSent < server.endlessBytes / 4, QByteArray::number(server.bodyBytesSent).constData());
}

void TestUpdate::fetchReadsEveryFormOfReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expected");
    // Chunk sizes are in hex: 3 and 4 bytes; the chunk extension ;x=y is skipped and the 0 chunk
    // ends the body, giving abcdefg.
    QTest::newRow("chunked") << QByteArray(
                                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "3\r\nabc\r\n4;x=y\r\ndefg\r\n0\r\n\r\n")
                             << padded("abcdefg");
    // 3e8 is 1000: the first chunk alone fills the page, so the second, all b, is never part of
    // it.
    QTest::newRow("chunked, longer than the page")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n") + Text(1000, 'a') +
               "\r\n3e8\r\n" + Text(1000, 'b') + "\r\n0\r\n\r\n"
        << Text(1000, 'a');
    // Without a length, HTTP/1.0 reads the body until the server closes, which Answer mode does
    // after writing.
    QTest::newRow("no length: the body ends with the connection")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nuntil close") << padded("until close");
    // Content-Length wins: only abc is kept and def is dropped.
    QTest::newRow("length shorter than what is sent")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef") << padded("abc");
    // The interim 100 reply is skipped, and the body of the 200 that follows is used.
    QTest::newRow("interim reply first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << padded("ok");
    // A reply that is not HTTP gives an empty body, padded with spaces.
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\nbody") << padded(Text());
    // The head alone is longer than kUpdateReplyBytes, so the fetch gives up before reaching the
    // body ok.
    QTest::newRow("head alone past the limit")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Long: ") + QByteArray(kUpdateReplyBytes, 'h') +
               "\r\nContent-Length: 2\r\n\r\nok"
        << padded(Text());
}

void TestUpdate::fetchReadsEveryFormOfReply() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expected);
    PageServer server;
    QVERIFY(server.listen());
    // Answer mode with reply set sends these bytes as they are and closes.
    server.reply = reply;
    QCOMPARE(fetch(server.address(), quick()), expected);
    QCOMPARE(server.requests.size(), 1);
}

// A redirect is followed, to another server too, with the same request head.
void TestUpdate::fetchFollowsRedirects() {
    // A second server on its own port, so the redirect goes to another host and port.
    PageServer target;
    QVERIFY(target.listen());
    target.body = "moved here";
    PageServer first;
    QVERIFY(first.listen());
    // An absolute Location pointing at target; first's own body moved must not show up in the
    // result.
    first.reply =
        "HTTP/1.1 302 Found\r\nLocation: " + target.address("/new/page.html") + "\r\nContent-Length: 5\r\n\r\nmoved";
    // The result is target's body, not the redirect's.
    QCOMPARE(fetch(first.address(), quick()), padded("moved here"));
    QCOMPARE(first.requests.size(), 1);
    QCOMPARE(target.requests.size(), 1);
    // The redirected request uses the path from Location as given, with no number added to it.
    QVERIFY2(target.requests.first().startsWith("GET /new/page.html HTTP/1.1\r\n"),
             target.requests.first().constData());
    // The no-cache header goes along to the new server.
    QVERIFY2(target.requests.first().toLower().contains("\r\ncache-control: no-cache\r\n"),
             target.requests.first().constData());

    // A server that sends the client back to itself: a few turns, then nothing.
    first.reply = "HTTP/1.1 301 Moved\r\nLocation: /ruanjian/qivantu.html\r\nContent-Length: 0\r\n\r\n";
    // The loop ends with an empty body, padded.
    QCOMPARE(fetch(first.address(), quick()), padded(Text()));
    // first.requests still holds the request from above, so the loop itself made at most 7.
    QVERIFY2(first.requests.size() <= 8, QByteArray::number(first.requests.size()).constData());
}

// A server that sends header lines without end (and after 32 MB or 4 s, a
// page that announces a new version): the request reads a few kilobytes and
// ends, so nothing piles up in memory and no question is asked.
void TestUpdate::fetchEndsAtOnceOnEndlessHeaders() {
    PageServer server;
    QVERIFY(server.listen());
    server.mode = PageServer::Mode::EndlessHeaders;
    // If the head ever ended, this body would make an offer, so no offer means the head was never
    // finished.
    server.body = lit(kFullPage);
    FetchLimits limits;  // the program's own limits: the size must end the request, not a timeout
    // The check must end with no offer, under the program's own limits.
    QVERIFY(!check(server.address(), limits).has_value());
    QTRY_COMPARE(server.clientsGone, 1);
    // headerBytesSent grows in steps of 57344 bytes, 512 lines of 112, so it counts batches handed
    // to the socket, not what the client read.
    qInfo("header bytes sent before the client stopped: %lld", server.headerBytesSent);
    // What the server could hand over before the client closed: the client's
    // bytes and the socket buffers on both sides, far below the 32 MB.
    QVERIFY2(server.headerBytesSent < server.headerBytes / 4, QByteArray::number(server.headerBytesSent).constData());
}

void TestUpdate::fetchIgnoresProxySettings() {
    PageServer server;
    QVERIFY(server.listen());
    server.body = "direct";
    // A proxy that refuses everything: a request sent through it would fail.
    const QByteArray proxy = PageServer::refusedAddress().replace("/ruanjian/qivantu.html", "");
    const QUrl proxyUrl(QString::fromLatin1(proxy));
    qputenv("http_proxy", proxy);
    qputenv("no_proxy", "");
    // The application-wide proxy is set as well, so neither the environment nor Qt's own setting
    // can be what the fetch follows.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, proxyUrl.host(), quint16(proxyUrl.port())));
    const Text page = fetch(server.address(), quick());
    // Undone before comparing: a failing QCOMPARE returns from the function, and the proxy would
    // then stay set for the tests that follow.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");
    // The body arrived, so the request went straight to the server.
    QCOMPARE(page, padded("direct"));
}

void TestUpdate::checkForUpdate_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("offered");
    QTest::newRow("full page") << QByteArray("200 OK") << lit(kFullPage) << true;
    // Version 1 is not newer, so no offer is made.
    QTest::newRow("version 1") << QByteArray("200 OK") << lit("版本=1[版本]下载地址=http://a.example/[下载地址]")
                               << false;
    // Only the first kUpdatePageBytes are read; 1000 dashes push every field out of them.
    QTest::newRow("fields after the first 1000 bytes")
        << QByteArray("200 OK") << Text(1000, '-') + lit(kFullPage) << false;
    // The key's 5 bytes fill bytes 995 to 999, so the value and its marker fall past the page and
    // the version reads as empty.
    QTest::newRow("fields end past 1000 bytes")
        << QByteArray("200 OK") << Text(995, '-') + lit("版本=2[版本]") << false;
    // The error page has no fields, so it offers nothing.
    QTest::newRow("404 page") << QByteArray("404 Not Found") << Text("<h1>Not Found</h1>") << false;
}

// Exactly one request, whatever the page holds.
void TestUpdate::checkForUpdate() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, offered);
    PageServer server;
    QVERIFY(server.listen());
    server.status = status;
    server.body = body;
    const std::optional<UpdateOffer> offer = check(server.address(), quick());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(offer.has_value(), offered);
    if (offer) QCOMPARE(offer->address, lit("http://example.org/kelmora.zip"));
}

void TestUpdate::checkAsksOnlyForAWholePage_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    // The Drip columns feed dripAnnounced and dripThenClose; reply is used only in Answer mode.
    QTest::addColumn<qint64>("announced");  // Drip: -1 for the body's size
    QTest::addColumn<bool>("thenClose");    // Drip
    QTest::addColumn<QByteArray>("reply");  // Answer: the reply as sent
    QTest::addColumn<bool>("offered");
    const int drip = int(PageServer::Mode::Drip);
    const Text page = lit(kFullPage);
    // The whole page arrives, as announced, and the connection closes.
    QTest::newRow("dripped in whole") << drip << page << qint64(-1) << true << QByteArray() << true;
    // 1500 dashes after the page, and the server then stays open: the page lies within the part
    // that is read, so it is offered without waiting for the end of the body.
    QTest::newRow("longer than the part read, dripped in")
        << drip << page + Text(1500, '-') << qint64(-1) << false << QByteArray() << true;
    // 100 bytes more are announced than are sent, then the connection closes: every field is
    // there, but the body is short, so nothing is offered.
    QTest::newRow("cut short: connection lost")
        << drip << page << qint64(page.size() + 100) << true << QByteArray() << false;
    // The same short body, but the server stays open; the 300 ms without bytes ends the fetch.
    QTest::newRow("cut short: server falls silent")
        << drip << page << qint64(page.size() + 100) << false << QByteArray() << false;
    // The address's closing marker never came: the question would offer "".
    QTest::newRow("cut short in the address")
        << drip << page.left(page.indexOf("kelmora.zip")) << qint64(page.size()) << true << QByteArray() << false;
    // One chunk holding the whole page, then the close, with no 0 chunk to end the body: nothing
    // is offered.
    QTest::newRow("cut short: chunks without their end")
        << int(PageServer::Mode::Answer) << Text() << qint64(-1) << true
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(page.size(), 16) + "\r\n" +
               page + "\r\n"
        << false;
}

void TestUpdate::checkAsksOnlyForAWholePage() {
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(qint64, announced);
    QFETCH(bool, thenClose);
    QFETCH(QByteArray, reply);
    QFETCH(bool, offered);
    PageServer server;
    QVERIFY(server.listen());
    server.mode = PageServer::Mode(mode);
    server.body = body;
    server.reply = reply;
    server.dripAnnounced = announced;
    // 200-byte pieces keep the long body's drip short; 40-byte pieces split the page over many
    // reads.
    server.dripBytes = body.size() > kUpdatePageBytes ? 200 : 40;
    server.dripThenClose = thenClose;
    FetchLimits limits = quick();
    // Pieces come every 20 ms, so the 300 ms idle limit never trips while data flows; only the
    // server's silence or close ends the drip.
    limits.totalTimeoutMs = 5000;  // the drip takes its time; falling silent ends it
    const std::optional<UpdateOffer> offer = check(server.address(), limits);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(offer.has_value(), offered);
    if (offer) QCOMPARE(offer->address, lit("http://example.org/kelmora.zip"));
}

void TestUpdate::threadReturnsAtOnceAndHandsOverTheOffer() {
    PageServer server;
    QVERIFY(server.listen());
    server.body = lit(kFullPage);
    bool started = false;
    bool startedBeforeRequest = false;
    // Runs on this thread when the request head is complete, and records whether startUpdateFetch
    // had returned by then.
    server.onRequest = [&] { startedBeforeRequest = started; };

    QObject receiver;
    QList<UpdateOffer> offers;
    QList<QThread*> threads;
    // The callback stores each offer and the thread it ran on.
    startUpdateFetch(server.address(), quick(), &receiver, [&](const UpdateOffer& o) {
        offers.append(o);
        threads.append(QThread::currentThread());
    });
    // Set right after the call returns; the server's events cannot run before this line.
    started = true;

    // QTRY_COMPARE runs this thread's events, which serves the request and delivers the offer.
    QTRY_COMPARE(offers.size(), 1);
    // The request reached the server only after startUpdateFetch had returned:
    // the fetch does not run on the caller's thread.
    QVERIFY(startedBeforeRequest);
    // The offer is handed over on the receiver's thread.
    QCOMPARE(threads.first(), receiver.thread());
    QCOMPARE(offers.first().question, lit("程度检测到新版本：1.0.0.2\r\n更新时间：2015-02-"
                                          "01\r\n新版特性修正\r\n\r\n是否更新？是=更新   否=不更新继续使用"));
    QCOMPARE(offers.first().address, lit("http://example.org/kelmora.zip"));
}

void TestUpdate::threadDropsTheOfferWhenTheReceiverIsGone() {
    PageServer server;
    QVERIFY(server.listen());
    server.body = lit(kFullPage);
    int offers = 0;
    // On the heap, so that it can be deleted while the fetch is under way.
    auto* receiver = new QObject;
    startUpdateFetch(server.address(), quick(), receiver, [&](const UpdateOffer&) { ++offers; });
    delete receiver;
    // The client closing its connection shows that the fetch has read the page.
    QTRY_COMPARE(server.clientsGone, 1);
    // The thread has read the page; give its finished call time to arrive.
    QTest::qWait(200);
    // With the receiver gone, the callback never ran.
    QCOMPARE(offers, 0);
}

void TestUpdate::cancelStopsAHangingCheck() {
    PageServer server;
    QVERIFY(server.listen());
    server.mode = PageServer::Mode::Hang;
    // Ten minutes for both limits, far past any wait in this test.
    FetchLimits limits;  // long limits: only the cancel can end it within the test
    limits.idleTimeoutMs = 600000;
    limits.totalTimeoutMs = 600000;
    limits.cancel = std::make_shared<std::atomic<bool>>(false);
    QObject receiver;
    int offers = 0;
    startUpdateFetch(server.address(), limits, &receiver, [&](const UpdateOffer&) { ++offers; });
    // Waits until the request is in, so the cancel hits a fetch that is under way.
    QTRY_COMPARE(server.requests.size(), 1);
    // Set through the same shared flag that the fetch was given.
    limits.cancel->store(true);
    // The client's close shows the fetch ended on the cancel, not on a limit.
    QTRY_COMPARE(server.clientsGone, 1);
    QCOMPARE(offers, 0);
}

// A fetch from a host whose name lookup hangs for a minute (the preloaded
// stand-in for the resolver, see slow_lookup.cpp), cancelled once the lookup
// has begun: the fetch must give up at once, not wait for the lookup. Run in
// a child process of its own, which prints how long the fetch took to end.
int runHangingLookup() {
    // The path of a marker file whose existence means that the lookup has begun.
    const QString started = qEnvironmentVariable("KELMORA_SLOW_LOOKUP_MARK");
    // Exit code 2 tells the parent that the marker path was not set.
    if (started.isEmpty()) return 2;
    FetchLimits limits;  // long limits: only the cancel can end it
    limits.idleTimeoutMs = 600000;
    limits.totalTimeoutMs = 600000;
    limits.cancel = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer sinceCancel;
    // Polls for the marker every 10 ms, then starts the clock and sets the cancel flag.
    std::thread canceller([&] {
        while (!QFile::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sinceCancel.start();
        limits.cancel->store(true);
    });
    // Run directly on this thread: no local server is involved, only the lookup.
    const Text page = FetchUpdatePage("http://slow-lookup.kelmora.test/ruanjian/qivantu.html", limits).text;
    // Joined before sinceCancel is read, so the clock has surely been started.
    canceller.join();
    std::printf("ended after %lld ms\n", sinceCancel.elapsed());
    // 0 when the result is the page of spaces a failed fetch gives, 3 otherwise.
    return page == Text(kUpdatePageBytes, ' ') ? 0 : 3;
}

void TestUpdate::cancelStopsAHangingNameLookup() {
#ifndef KELMORA_SLOW_LOOKUP_LIBRARY
    QSKIP("built without the resolver stand-in");
#else
    // Holds the marker file, which goes away with the directory.
    QTemporaryDir marks;
    QVERIFY(marks.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The library path comes from the build, and preloading puts it in front of the system
    // resolver.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KELMORA_SLOW_LOOKUP_LIBRARY));
    // Where the child writes its marker and where the parent looks for it afterwards.
    env.insert(QStringLiteral("KELMORA_SLOW_LOOKUP_MARK"), marks.filePath(QStringLiteral("started")));
    // A sanitizer build wants its runtime first; the stand-in comes first here.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same test program, which main sends to runHangingLookup instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hanging-lookup")});
    // Two minutes, twice the length of the hanging lookup.
    QVERIFY2(child.waitForFinished(120000), "the fetch did not end");
    // Only standard output is read here; the child's errors go straight to this process's own.
    const QByteArray out = child.readAllStandardOutput().trimmed();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The marker shows that the lookup had begun before the cancel.
    QVERIFY(QFile::exists(marks.filePath(QStringLiteral("started"))));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^ended after ([0-9]+) ms$")).match(QString::fromLatin1(out));
    QVERIFY2(m.hasMatch(), out.constData());
    qInfo("a cancelled fetch ended %s ms after the cancel; the lookup hangs for 60000 ms", qPrintable(m.captured(1)));
    // Well below 10 s, against a lookup that hangs for 60 s.
    QVERIFY2(m.captured(1).toInt() < 10000, out.constData());
#endif
}

int main(int argc, char** argv) {
    // Checked before QCoreApplication and QTest see the arguments, so the child runs the fetch
    // alone and none of the tests.
    if (argc == 2 && std::strcmp(argv[1], "--hanging-lookup") == 0) return runHangingLookup();
    // QCoreApplication gives the test its event loop, which the local servers and the QTRY_ waits
    // need.
    QCoreApplication app(argc, argv);
    TestUpdate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_update.moc"
