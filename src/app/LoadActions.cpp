// 载入文件目录 and drops of files anywhere on the window.
#include "app/LoadActions.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Load.h"
#include "filelist/UriList.h"

namespace kelmora {
namespace {

constexpr char kLastFolderKey[] = "picker/lastFolder";

// The program's settings file: kelmora/kelmora.conf under $XDG_CONFIG_HOME
// (~/.config by default).
QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelmora/kelmora.conf");
}

void rememberFolder(const QString& folder) {
    QSettings(settingsFile(), QSettings::IniFormat).setValue(kLastFolderKey, folder);
}

// The action the window takes: a copy (or a link) of the file list, never a
// move, which would let the source delete what it dragged.
bool chooseAction(QDropEvent* e) {
    for (Qt::DropAction a : {Qt::CopyAction, Qt::LinkAction}) {
        if (e->possibleActions() & a) {
            e->setDropAction(a);
            return true;
        }
    }
    return false;
}

// The window's drop target: sees every drag over the window and its controls,
// takes lists of local files and refuses everything else.
class DropTarget : public QObject {
public:
    explicit DropTarget(MainWindow& w) : QObject(&w), window_(w) {
        w.setAcceptDrops(true);
        // A filter on the application sees drags over every control of the
        // window, also those that take text drops of their own.
        qApp->installEventFilter(this);
    }
    ~DropTarget() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop && t != QEvent::DragLeave)
            return false;
        // The window as a whole sees a drag enter once, before any of its
        // controls. The list it carries is read then, once: on the platform
        // each reading fetches it whole from the file manager, tens of
        // megabytes for a drop of 200,000 files.
        if (watched && watched == window_.windowHandle()) {
            if (t == QEvent::DragEnter) readList(static_cast<QDropEvent*>(event)->mimeData());
            if (t == QEvent::DragLeave) forgetList();
            return false;
        }
        if (t == QEvent::DragLeave) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &window_) return false;

        auto* e = static_cast<QDropEvent*>(event);
        // Only lists of local files: text, HTML and addresses are refused
        // everywhere on the window, also over the edit boxes.
        if (!hasFiles_ || window_.list().isBusy()) {
            e->ignore();
            return true;
        }
        if (!chooseAction(e)) {
            e->ignore();
            return true;
        }
        e->accept();
        if (t == QEvent::Drop) {
            // Load after the drop has been answered, so that the file manager
            // is not held up for the length of the load.
            QTimer::singleShot(0, &window_, [w = QPointer<MainWindow>(&window_), list = uriList_, host = hostName_] {
                if (w) LoadDropped(w->list(), *w, localPathsOfUriList(list, host));
            });
            forgetList();
        }
        return true;
    }

private:
    void readList(const QMimeData* data) {
        forgetList();
        if (!data || !data->hasUrls()) return;
        uriList_ = data->data(QStringLiteral("text/uri-list"));
        hostName_ = QSysInfo::machineHostName().toUtf8();
        hasFiles_ = uriListHoldsLocalFile(uriList_, hostName_);
    }
    void forgetList() {
        uriList_ = QByteArray();
        hasFiles_ = false;
    }

    MainWindow& window_;
    // The list of the drag over the window, as the platform handed it over.
    QByteArray uriList_;
    QByteArray hostName_;
    bool hasFiles_ = false;
};

}  // namespace

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

QString pickerStartFolder() {
    const QString last = QSettings(settingsFile(), QSettings::IniFormat).value(kLastFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void loadWhenShown(MainWindow& window, const QList<QByteArray>& paths) {
    if (paths.isEmpty()) return;
    // Queued: it runs once the event loop has started, after the window showed.
    QTimer::singleShot(0, &window, [w = QPointer<MainWindow>(&window), paths] {
        if (!w) return;
        loadNamedPaths(w->list(), *w, paths);
        // The last folder named is the last folder loaded: the picker opens there.
        for (qsizetype i = paths.size() - 1; i >= 0; --i) {
            const QFileInfo named(QFile::decodeName(paths[i]));
            if (named.isDir()) {
                rememberFolder(named.absoluteFilePath());
                break;
            }
        }
    });
}

void wireLoading(MainWindow& w) {
    w.onClick(w.controls().list.loadFolder, [&w] {
        if (w.list().isBusy()) return;
        const QString folder =
            w.services().pickFolder(&w, QString::fromUtf8("请选择文件所在目录："), pickerStartFolder());
        // Cancelled: the list stays as it was and nothing is logged.
        if (folder.isEmpty()) return;
        const LoadOutcome outcome = loadFolderCommand(w.list(), w, QFile::encodeName(folder));
        if (!outcome.refused) rememberFolder(folder);
    });
    new DropTarget(w);
}

}  // namespace kelmora
