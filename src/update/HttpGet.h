#pragma once
// One HTTP GET through libcurl whose every byte read is counted: the header
// lines and the body together never exceed a fixed number of bytes, so a
// server that sends header lines without end costs a few kilobytes, not
// memory without bound. Redirects are followed a few times, within the same
// total. Nothing is cached and no proxy is used.
#include <QByteArray>
#include <QUrl>

#include "update/FetchUpdatePage.h"

namespace kelmora {

struct HttpGetRequest {
    QUrl url;  // http or https; any other scheme reads nothing
    QByteArray userAgent;
    // The body bytes wanted: the request ends once this many have arrived.
    qsizetype bodyBytes = 0;
    // Everything read from the server(s), heads included, stays within this;
    // past it the request ends at once with the body bytes it has so far.
    qsizetype totalBytes = 0;
};

struct HttpGetResult {
    // The first request.bodyBytes bytes of the body (fewer when the body is
    // shorter or the request failed, was cut, timed out or was cancelled). An
    // error status's body is returned like any other.
    QByteArray body;
    // Whether `body` is all that was wanted: the server ended the body as it
    // said it would, or the first request.bodyBytes bytes of it came. False
    // when the request failed or was cut short on the way: a lost connection,
    // a body shorter than announced, a timeout, a cancel, the byte allowance.
    bool whole = false;
};

// Blocks the calling thread; safe to call from any thread.
HttpGetResult httpGet(const HttpGetRequest& request, const FetchLimits& limits);

}  // namespace kelmora
