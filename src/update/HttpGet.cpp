#include "update/HttpGet.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace kelmora {
namespace {

constexpr int kMaxRedirects = 5;

// What the head of a reply says about its body.
struct ReplyHead {
    int status = 0;
    bool chunked = false;
    qint64 contentLength = -1;
    QByteArray location;
};

// Reads a head without its blank line. False when it is not an HTTP reply.
bool parseHead(const QByteArray& head, ReplyHead& out) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/")) return false;
    bool ok = false;
    out.status = statusLine[1].toInt(&ok);
    if (!ok) return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            out.chunked = value.toLower().endsWith("chunked");
        } else if (name == "content-length") {
            const qint64 n = value.toLongLong(&ok);
            if (ok && n >= 0) out.contentLength = n;
        } else if (name == "location") {
            out.location = value;
        }
    }
    return true;
}

// Decodes the chunks of a chunked body that have arrived, up to want bytes.
// True once the body is complete (its last chunk is in, or it is broken and
// nothing more can be taken from it).
bool dechunk(const QByteArray& raw, QByteArray& body, qsizetype want) {
    body.clear();
    qsizetype at = 0;
    while (body.size() < want) {
        const qsizetype eol = raw.indexOf("\r\n", at);
        if (eol < 0) return false;
        QByteArray sizeText = raw.mid(at, eol - at);
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0) sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size <= 0) return true;
        at = eol + 2;
        const qsizetype arrived = qsizetype(std::min<qint64>(size, raw.size() - at));
        body += raw.mid(at, arrived);
        if (arrived < size) return false;
        at += qsizetype(size) + 2;  // the data's closing CRLF
    }
    return true;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QByteArray requestHead(const QUrl& url, const QByteArray& userAgent) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (url.port() != -1) host += ':' + QByteArray::number(url.port());
    QByteArray agent = userAgent;
    agent.replace('\r', ' ').replace('\n', ' ');
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + agent +
           "\r\nAccept: */*\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
}

// One GET and the redirects it leads to, run on a local event loop.
class Exchange {
public:
    Exchange(const HttpGetRequest& request, const FetchLimits& limits)
        : request_(request), budget_(request.totalBytes), idleMs_(limits.idleTimeoutMs) {
        idle_.setSingleShot(true);
        QObject::connect(&idle_, &QTimer::timeout, &loop_, [this] { end(); });
        overall_.setSingleShot(true);
        QObject::connect(&overall_, &QTimer::timeout, &loop_, [this] { end(); });
        overall_.start(limits.totalTimeoutMs);
        if (limits.cancel) {
            QObject::connect(&cancelPoll_, &QTimer::timeout, &loop_, [this, cancel = limits.cancel] {
                if (cancel->load()) end();
            });
            cancelPoll_.start(25);
            if (limits.cancel->load()) ended_ = true;
        }
    }

    QByteArray run() {
        if (!ended_) open(request_.url);
        if (!ended_) loop_.exec();
        if (socket_) socket_->abort();
        body_.truncate(request_.bodyBytes);
        return body_;
    }

private:
    void end() {
        ended_ = true;
        loop_.quit();
    }

    void open(const QUrl& url) {
        if (socket_) {
            // Its signal may be running: it goes when the exchange does.
            QObject::disconnect(socket_.get(), nullptr, &loop_, nullptr);
            socket_->abort();
            retired_.push_back(std::move(socket_));
        }
        raw_.clear();
        head_ = ReplyHead();
        bodyAt_ = -1;
        const bool secure = url.scheme() == QLatin1String("https");
        const quint16 port = quint16(url.port(secure ? 443 : 80));
#if QT_CONFIG(ssl)
        if (secure) {
            if (!QSslSocket::supportsSsl()) return end();
            auto* ssl = new QSslSocket;
            socket_.reset(ssl);
            prepare();
            QObject::connect(ssl, &QSslSocket::encrypted, &loop_, [this, url] { send(url); });
            ssl->connectToHostEncrypted(url.host(), port);
            return;
        }
#else
        if (secure) return end();
#endif
        socket_ = std::make_unique<QTcpSocket>();
        prepare();
        QObject::connect(socket_.get(), &QTcpSocket::connected, &loop_, [this, url] { send(url); });
        socket_->connectToHost(url.host(), port);
    }

    void prepare() {
        QTcpSocket* s = socket_.get();
        s->setProxy(QNetworkProxy::NoProxy);
        // Qt takes no more from the system than the request may still read.
        s->setReadBufferSize(std::max<qsizetype>(budget_, 1));
        QObject::connect(s, &QTcpSocket::readyRead, &loop_, [this] { take(); });
        QObject::connect(s, &QTcpSocket::bytesWritten, &loop_, [this] { idle_.start(idleMs_); });
        QObject::connect(s, &QTcpSocket::disconnected, &loop_, [this] {
            take();
            end();
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, &loop_, [this](QAbstractSocket::SocketError) {
            take();
            end();
        });
        idle_.start(idleMs_);
    }

    void send(const QUrl& url) {
        idle_.start(idleMs_);
        socket_->write(requestHead(url, request_.userAgent));
    }

    void take() {
        if (ended_ || !socket_) return;
        const QByteArray data = socket_->read(budget_);
        if (data.isEmpty()) return;
        idle_.start(idleMs_);
        budget_ -= data.size();
        raw_ += data;
        if (digest()) return end();
        // Past what the request may read: it ends here with what it has.
        if (budget_ <= 0) end();
    }

    // Takes what has arrived of the reply. True when the request is done.
    bool digest() {
        while (bodyAt_ < 0) {
            const qsizetype blank = raw_.indexOf("\r\n\r\n");
            if (blank < 0) return false;
            if (!parseHead(raw_.left(blank), head_)) return true;
            if (head_.status >= 100 && head_.status < 200) {  // an interim reply: the real one follows
                raw_.remove(0, blank + 4);
                continue;
            }
            if (isRedirect(head_.status) && !head_.location.isEmpty() && redirects_ < kMaxRedirects) {
                const QUrl next = socketUrl().resolved(QUrl::fromEncoded(head_.location));
                if (isWebUrl(next)) {
                    ++redirects_;
                    currentUrl_ = next;
                    open(next);
                    return ended_;
                }
            }
            bodyAt_ = blank + 4;
        }
        const QByteArray rest = raw_.mid(bodyAt_);
        const qsizetype want = request_.bodyBytes;
        if (head_.chunked) return dechunk(rest, body_, want) || body_.size() >= want;
        if (head_.contentLength >= 0) {
            body_ = rest.left(qsizetype(std::min<qint64>(head_.contentLength, want)));
            return rest.size() >= head_.contentLength || body_.size() >= want;
        }
        body_ = rest.left(want);
        return body_.size() >= want;
    }

    QUrl socketUrl() const { return currentUrl_.isEmpty() ? request_.url : currentUrl_; }

    const HttpGetRequest& request_;
    qsizetype budget_;
    int idleMs_;
    QEventLoop loop_;
    QTimer idle_, overall_, cancelPoll_;
    std::unique_ptr<QTcpSocket> socket_;
    std::vector<std::unique_ptr<QTcpSocket>> retired_;
    QUrl currentUrl_;
    QByteArray raw_;
    ReplyHead head_;
    qsizetype bodyAt_ = -1;
    QByteArray body_;
    int redirects_ = 0;
    bool ended_ = false;
};

}  // namespace

QByteArray HttpGet(const HttpGetRequest& request, const FetchLimits& limits) {
    if (!isWebUrl(request.url)) return QByteArray();
    Exchange exchange(request, limits);
    return exchange.run();
}

}  // namespace kelmora
