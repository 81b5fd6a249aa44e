/*
 * Appends a random number from 1 to 10000 as the query and parses the result strictly. httpGet is
 * asked only when that gives a valid http or https address whose host is neither empty nor under
 * "invalid"; otherwise the body stays empty. The body is cut to kUpdatePageBytes, padded with
 * spaces and cut at its first zero byte.
 */
#include "update/FetchUpdatePage.h"

#include <QRandomGenerator>
#include <QUrl>

#include "text/ByteOps.h"
#include "update/HttpGet.h"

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

}  // namespace

UpdatePage FetchUpdatePage(const QByteArray& address, const FetchLimits& limits) {
    const int n = int(QRandomGenerator::global()->bounded(1, 10001));
    const QUrl url = QUrl::fromEncoded(address + '?' + ToText(n), QUrl::StrictMode);

    HttpGetResult got;
    if (isFetchable(url)) got = httpGet({url, address, kUpdatePageBytes, kUpdateReplyBytes}, limits);
    Text page = got.body.left(kUpdatePageBytes);
    // A 300-byte body gets 700 spaces here, before any zero byte shortens it again.
    page.append(kUpdatePageBytes - page.size(), ' ');
    const qsizetype zero = page.indexOf('\0');
    if (zero >= 0) page.truncate(zero);
    return {page, got.whole};
}

}  // namespace kelmora
