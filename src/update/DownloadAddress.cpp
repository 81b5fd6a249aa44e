/*
 * Accepts an address, decoded and trimmed, only as a valid http or https URL that has a host.
 */
#include "update/DownloadAddress.h"

namespace kelmora {

std::optional<QUrl> openableDownloadAddress(const Text& address) {
    const QUrl url(toUnicode(address).trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

}  // namespace kelmora
