/*
 * Supplies the real update hooks and starts the check. When the check is enabled, the page is
 * fetched with the window as context. Each offer puts its question in a message box, and a Yes
 * with an openable address hands that address to the opener.
 */
#include "app/UpdateStarter.h"

#include <QDesktopServices>
#include <QMessageBox>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "update/CheckForUpdate.h"
#include "update/DownloadAddress.h"
#include "update/UpdateAddress.h"
#include "update/UpdateThread.h"

namespace kelmora {

UpdateCheckHooks realUpdateCheckHooks() {
    return {kUpdateCheckEnabled, updatePageAddress(), FetchLimits{}, askUpdateQuestionInBox,
            [](const QUrl& url) { QDesktopServices::openUrl(url); }};
}

void askUpdateQuestionInBox(QWidget* context, const Text& question, const Text& caption,
                            std::function<void(bool yes)> answer) {
    QString text = toUnicode(question);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, toUnicode(caption), text, QMessageBox::Yes | QMessageBox::No, nullptr);
    box->setTextFormat(Qt::PlainText);  // the page's text is shown, never interpreted
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    // answer is called from finished, once the box closes, and is true only when the button
    // clicked is Yes.
    QObject::connect(box, &QDialog::finished, box, [box, answer = std::move(answer)] {
        answer(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    // The box has no owner, yet it is deleted along with the window that asked.
    if (context) QObject::connect(context, &QObject::destroyed, box, [box] { delete box; });
    box->show();
}

void startUpdateCheck(MainWindow& w) {
    const UpdateCheckHooks& hooks = w.services().updateCheck;
    if (!hooks.enabled) return;
    startUpdateFetch(hooks.address, hooks.limits, &w, [&hooks, &w](const UpdateOffer& offer) {
        // The opener and the address are copied into the answer, because the answer runs later,
        // from the box.
        hooks.ask(&w, offer.question, updateQuestionCaption(), [open = hooks.open, address = offer.address](bool yes) {
            if (!yes) return;
            if (auto url = openableDownloadAddress(address)) open(*url);
        });
    });
}

}  // namespace kelmora
