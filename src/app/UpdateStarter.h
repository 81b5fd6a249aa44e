#pragma once
// The update check as the window starts it: the page is fetched on a thread
// of its own, and an offer comes back to the GUI thread, where the question
// is put in a box without owner and a Yes hands the download address to the
// desktop. The window takes the pieces with its services, so that tests can
// point the check at a server of their own and answer the question themselves.
#include <QByteArray>
#include <QUrl>
#include <functional>

#include "text/Text.h"
#include "update/FetchUpdatePage.h"

class QWidget;

namespace kelmora {

class MainWindow;

// Puts the question to the user without blocking and later calls answer once,
// with true for Yes. The question ends with context, the window that asked.
using UpdateAsker = std::function<void(QWidget* context, const Text& question, const Text& caption,
                                       std::function<void(bool yes)> answer)>;
// Opens a web address in the desktop's default handler.
using AddressOpener = std::function<void(const QUrl& address)>;

struct UpdateCheckHooks {
    bool enabled;        // the build option, unless a test says otherwise
    QByteArray address;  // the update page
    FetchLimits limits;
    UpdateAsker ask;     // askUpdateQuestionInBox unless replaced
    AddressOpener open;  // QDesktopServices::openUrl unless replaced
};

// The program's own: the build option, the update page, Qt's message box and
// the desktop's handler.
UpdateCheckHooks realUpdateCheckHooks();

// The question as the program asks it: a box with Yes and No and no icon,
// owned by no window and modal to nothing, so the main window stays usable.
// It does not keep the program running when the main window closes.
void askUpdateQuestionInBox(QWidget* context, const Text& question, const Text& caption,
                            std::function<void(bool yes)> answer);

}  // namespace kelmora
