#include "update/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace kelmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 5;

// libcurl's global set-up, done once by whichever thread asks first.
void setUpCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one request has read so far: the callbacks' shared state.
struct Transfer {
    const HttpGetRequest& request;
    const FetchLimits& limits;
    qsizetype budget;  // bytes the request may still read, from every server it asks
    QByteArray body;
    bool bodyFull = false;  // the body bytes wanted have all come
    Clock::time_point lastByte = Clock::now();

    // Counts n arriving bytes against the budget; gives how many of them fit.
    size_t take(size_t n) {
        lastByte = Clock::now();
        const size_t fit = std::min(n, size_t(budget));
        budget -= qsizetype(fit);
        return fit;
    }
};

// A count other than the one handed in ends the transfer at once.
size_t onHeader(char*, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    return t->take(n) == n ? n : 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t fit = t->take(n);
    const qsizetype room = std::max<qsizetype>(t->request.bodyBytes - t->body.size(), 0);
    t->body.append(data, qsizetype(std::min(fit, size_t(room))));
    t->bodyFull = t->body.size() >= t->request.bodyBytes;
    const bool done = fit < n || t->bodyFull;
    return done ? 0 : n;
}

// Called by libcurl while it waits and while bytes move, at least about once a second.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->limits.cancel && t->limits.cancel->load()) return 1;
    return Clock::now() - t->lastByte > std::chrono::milliseconds(t->limits.idleTimeoutMs) ? 1 : 0;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Straight from the server: no cache on the way may answer.
HeaderList requestHeaders() {
    HeaderList list(nullptr, curl_slist_free_all);
    for (const char* line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        curl_slist* longer = curl_slist_append(list.get(), line);
        if (!longer) return HeaderList(nullptr, curl_slist_free_all);
        (void)list.release();
        list.reset(longer);
    }
    return list;
}

}  // namespace

HttpGetResult httpGet(const HttpGetRequest& request, const FetchLimits& limits) {
    if (limits.cancel && limits.cancel->load()) return {};
    setUpCurl();
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    HeaderList headers = requestHeaders();
    if (!easy || !headers) return {};

    const QByteArray url = request.url.toEncoded();
    QByteArray agent = request.userAgent;
    agent.replace('\r', ' ').replace('\n', ' ');
    Transfer transfer{request, limits, request.totalBytes, QByteArray()};

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // a direct connection, whatever the environment says
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    // The body is taken as sent: no content coding is asked for or undone.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // An abandoned request leaves a hanging name lookup behind instead of waiting for it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(limits.idleTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs));
    // No single read from the network is larger than the request's whole allowance.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, long(std::clamp<qsizetype>(request.totalBytes, 1024, CURL_MAX_READ_SIZE)));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    // Whatever ended it, the body bytes taken so far are the answer; whole
    // when the server ended the body in order, or when the transfer stopped
    // because the bytes wanted had come.
    const CURLcode ended = curl_easy_perform(h);
    return {transfer.body, ended == CURLE_OK || transfer.bodyFull};
}

}  // namespace kelmora
