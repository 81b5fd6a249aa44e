#pragma once
#include <QByteArray>

namespace kelmora {

// The update page: "http://" + the update host (a build setting) + the fixed path.
QByteArray updatePageAddress();

// Whether this build asks the update page at all (a build option).
constexpr bool kUpdateCheckEnabled = KELMORA_UPDATE_CHECK;

}  // namespace kelmora
