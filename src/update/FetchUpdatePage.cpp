#include "update/FetchUpdatePage.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include "text/ByteOps.h"

namespace kelmora {
namespace {

// Names under "invalid" never resolve; asking a name server would only wait.
bool isReservedInvalidHost(const QString& host) {
    const QString h = host.toLower();
    return h == QLatin1String("invalid") || h.endsWith(QLatin1String(".invalid"));
}

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && !isReservedInvalidHost(url.host());
}

// The bytes of the body, at most kUpdatePageBytes of them. The reply's read
// buffer is kept that small, so a long body stalls on the server's side and
// is never downloaded whole; the request is aborted as soon as the bytes are in.
QByteArray readBody(const QUrl& url, const QByteArray& agent, const FetchLimits& limits) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setTransferTimeout(limits.idleTimeoutMs);

    QByteArray body;
    QNetworkReply* reply = manager.get(request);
    reply->setReadBufferSize(kUpdatePageBytes);

    QEventLoop loop;
    auto take = [&] {
        if (reply->isOpen() && body.size() < kUpdatePageBytes) body += reply->read(kUpdatePageBytes - body.size());
        if (body.size() >= kUpdatePageBytes) loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, &QEventLoop::quit);
    overall.start(limits.totalTimeoutMs);

    QTimer cancelPoll;
    if (limits.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (limits.cancel->load()) loop.quit();
        });
        cancelPoll.start(25);
    }

    if (!reply->isFinished() && !(limits.cancel && limits.cancel->load())) loop.exec();
    take();  // what arrived together with the end of the reply

    QObject::disconnect(reply, nullptr, &loop, nullptr);
    reply->abort();
    delete reply;
    return body;
}

}  // namespace

Text FetchUpdatePage(const QByteArray& address, const FetchLimits& limits) {
    const int n = int(QRandomGenerator::global()->bounded(1, 10001));
    const QUrl url = QUrl::fromEncoded(address + '?' + ToText(n), QUrl::StrictMode);

    Text page;
    if (isFetchable(url)) page = readBody(url, address, limits);
    page = page.left(kUpdatePageBytes);
    page.append(kUpdatePageBytes - page.size(), ' ');
    const qsizetype zero = page.indexOf('\0');
    if (zero >= 0) page.truncate(zero);
    return page;
}

}  // namespace kelmora
