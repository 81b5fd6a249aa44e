// 载入文件目录 and drops of files anywhere on the window.
#include "app/LoadActions.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "filelist/Load.h"

namespace kelmora {
namespace {

FolderPicker& folderPicker() {
    static FolderPicker picker;
    return picker;
}

// A file URL of this machine: no host, or this machine's name.
bool isLocalFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    const QString host = url.host();
    return host.isEmpty() || host == QLatin1String("localhost") ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The dropped local files as the file system's bytes. The path is taken from
// its percent-encoded form so that names that are not valid UTF-8 arrive as
// they are (and are then reported as left out) instead of as replacement
// characters.
QList<QByteArray> droppedPaths(const QMimeData* data) {
    QList<QByteArray> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!isLocalFileUrl(url)) continue;
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty()) paths.append(std::move(path));
    }
    return paths;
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
        if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &window_) return false;

        auto* e = static_cast<QDropEvent*>(event);
        // Reading the list of a large drag takes a moment: once per drag
        // entering a control, not at every move of the mouse.
        if (t != QEvent::DragMove) hasFiles_ = !droppedPaths(e->mimeData()).isEmpty();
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
            QTimer::singleShot(0, &window_, [w = QPointer<MainWindow>(&window_),
                                             paths = droppedPaths(e->mimeData())] {
                if (w) LoadDropped(w->list(), *w, paths);
            });
        }
        return true;
    }

private:
    MainWindow& window_;
    bool hasFiles_ = false;
};

}  // namespace

QString BrowseForFolder(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title, QDir::homePath(),
                                             QFileDialog::ShowDirsOnly);
}

void setFolderPicker(FolderPicker picker) { folderPicker() = std::move(picker); }

void wireLoading(MainWindow& w) {
    w.onClick("载入目录按钮", [&w] {
        if (w.list().isBusy()) return;
        const QString title = QString::fromUtf8("请选择文件所在目录：");
        const QString folder =
            folderPicker() ? folderPicker()(&w, title) : BrowseForFolder(&w, title);
        // Cancelled: the list stays as it was and nothing is logged.
        if (folder.isEmpty()) return;
        LoadFolderCommand(w.list(), w, QFile::encodeName(folder));
    });
    new DropTarget(w);
}

}  // namespace kelmora
