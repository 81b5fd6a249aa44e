#pragma once
#include <QByteArray>
#include <optional>

#include "text/Text.h"
#include "update/FetchUpdatePage.h"

namespace kelmora {

// The program's own version, as far as the update check is concerned.
constexpr int kOwnUpdateVersion = 1;

// What a page announcing a newer version offers: the question to put to the
// user and the address to open on Yes.
struct UpdateOffer {
    Text question;
    Text address;
};

// The caption of the question box: "新版本更新提示！".
Text updateQuestionCaption();

// Reads the five fields of an update page in order (version, label, date,
// features, download address). An offer only when the version is above ours
// and the download address is one the question can open (http or https, see
// openableDownloadAddress): a Yes that could open nothing is never asked for.
std::optional<UpdateOffer> readUpdatePage(const Text& page);

// Fetches the page at address and reads it; nothing when the page did not
// arrive whole. Blocks; meant for the update thread.
std::optional<UpdateOffer> CheckForUpdate(const QByteArray& address, const FetchLimits& limits = {});

}  // namespace kelmora
