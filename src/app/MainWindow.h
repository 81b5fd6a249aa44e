#pragma once
// The program's one window: the group box with the commands on the left, the
// file list and the log panel on the right. It is also the UiPort through
// which the core's commands write the log, size columns and ask questions.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/LogPanel.h"
#include "app/WindowControls.h"
#include "app/WindowServices.h"
#include "filelist/FileListModel.h"
#include "filelist/UiPort.h"

class QTableView;
class QAbstractButton;
class QProgressDialog;

namespace kelmora {

class ApplyForecastView;

class MainWindow : public QWidget, public UiPort {
    Q_OBJECT
public:
    explicit MainWindow(WindowServices services = WindowServices(), QWidget* parent = nullptr);
    ~MainWindow() override;

    FileListModel& list() { return *list_; }
    QTableView* listView() const { return controls_.fileList; }
    LogPanel* logPanel() const { return controls_.log; }
    // The controls the handlers read and the layout moves.
    const WindowControls& controls() const { return controls_; }
    const WindowServices& services() const { return services_; }
    // The marks of rows that would fail if applied.
    ApplyForecastView& applyForecast() const { return *applyForecast_; }

    // Connects a push button's click to a handler.
    void onClick(QAbstractButton* button, std::function<void()> handler);

    // UiPort
    void appendLog(const Text& text) override;
    void setColumnWidth(int column, int pixels) override;
    void inform(const Text& text, const Text& title) override;
    bool askYesNo(const Text& text, const Text& title) override;
    bool keepResponsive(qint64 done, qint64 total) override;
    bool keepWaiting(qint64 done, qint64 total, const Text& waitingOn) override;
    void endLongCommand() override;

Q_SIGNALS:
    // The window has closed: the program ends.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the outer size, frame included, 909 x 594 once the window
    // manager has told the frame's size.
    void fitOuterSizeOnce();
    void moveToCentre();
    // While a load or batch runs: takes Esc (in the window or the progress
    // dialog) as a close request. True when the event was taken.
    bool closeOnEscape(QObject* watched, QEvent* event);
    // The command buttons, greyed while a load or batch runs and given back
    // afterwards, with the focus where it was.
    void enableCommands(bool enable);
    // What keepResponsive and keepWaiting do alike: the window's events
    // handled now and then, and the progress dialog after a second.
    bool keepAnswering(qint64 done, qint64 total);

    const WindowServices services_;
    FileListModel* list_;
    const WindowControls controls_;
    bool outerSizePending_ = true;
    ApplyForecastView* applyForecast_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    qint64 longCommandStartMs_ = -1;
    qint64 lastEventsMs_ = 0;
    bool cancelled_ = false;
    bool closeWhenIdle_ = false;
    bool commandsDisabled_ = false;
    // The focus before the command buttons were greyed, and where greying
    // them moved it.
    QPointer<QWidget> focusBefore_;
    QPointer<QWidget> focusMoved_;
    // What the command waits on, shown in place of its count; empty when
    // it does not wait (long).
    Text waiting_;
};

}  // namespace kelmora
