#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include "app/Accessibility.h"
#include "app/ApplyForecastView.h"
#include "app/FocusRing.h"
#include "app/KeyboardNavigation.h"
#include "app/Layout.h"
#include "app/LogPanel.h"
#include "app/Wiring.h"
#include "filelist/ShownColumns.h"

namespace kelmora {
namespace {

constexpr QSize kOuterSize(909, 594);
// A long command lets the window handle its events this often: the longest
// the window stands still is this plus one step of the command and one
// repaint (a repaint of the list with new names: up to some 50 ms), kept
// under a tenth of a second.
constexpr qint64 kEventsEveryMs = 30;

qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool isEscapePress(const QEvent* event) {
    return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), list_(new FileListModel(this)), controls_(buildControls(*this)) {
    QTableView* view = controls_.fileList;
    // The view shows columns 0 to 3; the working columns are the list's alone.
    auto* shown = new ShownColumns(this);
    shown->setSourceModel(list_);
    view->setModel(shown);
    for (int c = 0; c < ColLoadedName; ++c) view->setColumnWidth(c, kInitialColumnWidth[c]);

    // 909 x 594 outside, centred on the primary screen (taskbar not counted).
    resize(kOuterSize);
    moveToCentre();
    layoutForOuterSize(*this, kOuterSize);

    applyForecast_ = new ApplyForecastView(*this);
    wireSelection(*this);
    wireLoading(*this);
    wirePrep(*this);
    wireRules(*this);
    wireApply(*this);
    wireHistory(*this);
    startUpdateCheck(*this);
    setUpKeyboard(*this);
    setUpAccessibility(*this);
    new FocusRing(this, {view, controls_.log});

    // Esc closes the window wherever the focus is.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::onClick(QAbstractButton* button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [h = std::move(handler)] { h(); });
}

void MainWindow::appendLog(const Text& text) {
    // The panel holds lines; the log's "\r\n" ends a line.
    controls_.log->appendText(toUnicode(text));
}

void MainWindow::setColumnWidth(int column, int pixels) {
    // The working columns stay out of sight whatever is asked of them.
    if (isWorkingColumn(column)) return;
    controls_.fileList->setColumnWidth(column, pixels);
}

void MainWindow::inform(const Text& text, const Text& title) {
    QMessageBox box(QMessageBox::NoIcon, toUnicode(title), toUnicode(text), QMessageBox::Ok, this);
    box.exec();
}

bool MainWindow::askYesNo(const Text& text, const Text& title) {
    QMessageBox box(QMessageBox::NoIcon, toUnicode(title), toUnicode(text), QMessageBox::Yes | QMessageBox::No, this);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::keepResponsive(qint64 done, qint64 total) {
    waiting_.clear();
    return keepAnswering(done, total);
}

bool MainWindow::keepWaiting(qint64 done, qint64 total, const Text& waitingOn) {
    waiting_ = waitingOn;
    return keepAnswering(done, total);
}

bool MainWindow::keepAnswering(qint64 done, qint64 total) {
    const qint64 now = nowMs();
    if (longCommandStartMs_ < 0) {
        // A command that ends within one event pass interval never lets the
        // window in, so its buttons never flash grey.
        longCommandStartMs_ = lastEventsMs_ = now;
        cancelled_ = closeWhenIdle_;
    }
    if (now - lastEventsMs_ < kEventsEveryMs) return !cancelled_;
    lastEventsMs_ = now;
    // The window's input goes on while the command runs (the list scrolls,
    // the pages turn, the edit boxes take text), but nothing may change the
    // rows under it: the command buttons are greyed first.
    if (!commandsDisabled_) enableCommands(false);
    if (!progress_ && now - longCommandStartMs_ >= 1000) {
        progress_ = new QProgressDialog(this);
        // Not modal: the window's close box must still reach closeEvent.
        progress_->setWindowModality(Qt::NonModal);
        progress_->setMinimumDuration(0);
        progress_->setCancelButtonText(QStringLiteral("取消"));
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        connect(progress_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
        progress_->show();
    }
    if (progress_) {
        const bool known = total > 0;
        progress_->setRange(0, known ? int(std::min<qint64>(total, INT_MAX)) : 0);
        if (known) progress_->setValue(int(std::min<qint64>(done, INT_MAX)));
        if (!waiting_.isEmpty()) {
            progress_->setLabelText(toUnicode(waiting_));
        } else {
            progress_->setLabelText(known ? QStringLiteral("%1 / %2").arg(done).arg(total) : QString::number(done));
        }
    }
    // Every event is handled, so that a close request is seen at once.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !cancelled_;
}

void MainWindow::enableCommands(bool enable) {
    commandsDisabled_ = !enable;
    if (!enable) focusBefore_ = QApplication::focusWidget();
    for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(enable);
    if (!enable) {
        focusMoved_ = QApplication::focusWidget();
        return;
    }
    // The focus goes back to the button it left, unless the user has put
    // it elsewhere meanwhile.
    if (focusBefore_ && QApplication::focusWidget() == focusMoved_ && focusBefore_ != focusMoved_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = focusMoved_ = nullptr;
}

bool MainWindow::closeOnEscape(QObject* watched, QEvent* event) {
    // The progress dialog's own Esc shortcut would only cancel.
    if (event->type() == QEvent::Shortcut && progress_ && watched->parent() == progress_ &&
        static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape)) {
        close();
        return true;
    }
    QWindow* mine = windowHandle();
    const bool toDialog = progress_ && watched == progress_->windowHandle();
    if (!toDialog && (!mine || watched != mine)) return false;
    // Esc in the window or in the progress dialog is a close request, as the
    // close box is: the command stops after the file under way, then the
    // window closes and the program ends.
    if (isEscapePress(event)) {
        close();
        return true;
    }
    return false;
}

void MainWindow::endLongCommand() {
    longCommandStartMs_ = -1;
    cancelled_ = false;
    waiting_.clear();
    if (progress_) {
        progress_->deleteLater();
        progress_ = nullptr;
    }
    if (commandsDisabled_) enableCommands(true);
    if (closeWhenIdle_) {
        closeWhenIdle_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing in the middle of a load or batch stops it after the file under
    // way, as its cancel button does; the window closes once it has stopped.
    if (list_->isBusy()) {
        cancelled_ = true;
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) Q_EMIT closed();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The formulas take the outer size; without a frame it is the client size.
    layoutForOuterSize(*this, frameGeometry().size());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitOuterSizeOnce();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitOuterSizeOnce();
    // A window manager may add its frame a little later; stop waiting for it
    // after a while so a frame that appears later never resizes the window.
    if (outerSizePending_) QTimer::singleShot(3000, this, [this] { outerSizePending_ = false; });
}

void MainWindow::fitOuterSizeOnce() {
    if (!outerSizePending_ || !isVisible() || isMaximized() || isFullScreen()) return;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) return;  // no frame known (yet)
    outerSizePending_ = false;
    resize(kOuterSize - frame);
    moveToCentre();
}

void MainWindow::moveToCentre() {
    // For a window, move() places the outer top-left corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - kOuterSize.width()) / 2, s.y() + (s.height() - kOuterSize.height()) / 2);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (longCommandStartMs_ >= 0 && closeOnEscape(watched, event)) return true;
    if (isEscapePress(event)) {
        // Only keys meant for this window or its controls, not for a dialog of its own.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelmora
