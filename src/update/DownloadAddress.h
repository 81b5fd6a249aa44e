#pragma once
#include <QUrl>
#include <optional>

#include "text/Text.h"

namespace kelmora {

// The download address of an update page as a web address to hand to the
// desktop, or nothing. The page comes over plain HTTP and anyone on the way
// can change it, so only http:// and https:// addresses with a host pass:
// a file, a local path or a program is never opened. Blanks around the
// address are dropped.
std::optional<QUrl> openableDownloadAddress(const Text& address);

}  // namespace kelmora
