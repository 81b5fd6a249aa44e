#pragma once
#include <QByteArray>
#include <atomic>
#include <memory>

#include "text/Text.h"

namespace kelmora {

// How much of the update page is taken, in bytes.
constexpr int kUpdatePageBytes = 1000;
// The most one fetch reads from the server in all: status line, header lines
// and body together. A reply whose head alone is longer ends the fetch there,
// as an empty page.
constexpr int kUpdateReplyBytes = 8 * 1024;

struct FetchLimits {
    // No byte moving for this long (while connecting or reading) ends the request.
    int idleTimeoutMs = 5000;
    // The whole request never takes longer than this.
    int totalTimeoutMs = 10000;
    // Set from any thread to end the request early; checked at least about once a second.
    std::shared_ptr<std::atomic<bool>> cancel;
};

struct UpdatePage {
    // The first bytes of the body (at most kUpdatePageBytes), padded with
    // spaces to kUpdatePageBytes and cut at the first zero byte. Whatever
    // goes wrong (no network, refused, timeout, an address that is not http
    // or https) gives the bytes received so far, padded, which is
    // kUpdatePageBytes spaces when nothing came. An error page is read like
    // any other body.
    Text text;
    // Whether the body arrived whole: the server ended it in order, or its
    // first kUpdatePageBytes bytes came. A page cut short on the way (the
    // connection lost, a timeout, fewer bytes than announced) is not whole:
    // its fields may be cut too.
    bool whole = false;
};

// One GET of address + "?" + a random number from 1 to 10000, straight from the
// server (no cache, no proxy).
//
// It blocks the calling thread and uses nothing but its own objects: run it
// on a thread of its own.
UpdatePage FetchUpdatePage(const QByteArray& address, const FetchLimits& limits = {});

}  // namespace kelmora
