// Screenshots of the window and of Qt's standard dialogs as the program shows
// them, for the README and for looking at the look by eye. Not a test: run
// it through tools/grabs.sh, which sets the platform and the scale factors.
//
//   window_grabs <folder>   writes <folder>/<picture>-<scale>x.png
//
// Pictures: window (at start), list (30 mixed names loaded, after the add
// preview), message (the OK box), question (the Yes/No box), folder (the
// folder picker), progress (the progress dialog of a long command), page-0
// to page-6 (the tab control on each of its pages), names (names that hold
// invisible and direction characters, loaded and restored: the list and the
// log show their marks), history (page 工具箱 after a few batches, and the
// window around it), undo-question (the question before an undo).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "MixedNames.h"
#include "app/ApplyForecastView.h"
#include "app/LoadActions.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "text/Text.h"
#include "text/TextScript.h"

using namespace kelmora;

namespace {

QString outFolder;
QString scaleName;
bool failed = false;

void settle(int ms = 200) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget* w, const char* picture) {
    const QString path = QStringLiteral("%1/%2-%3x.png").arg(outFolder, QLatin1String(picture), scaleName);
    const QPixmap p = w->grab();
    if (!p.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
        return;
    }
    std::printf("%s  %dx%d (dpr %.2g)\n", qPrintable(path), p.width(), p.height(), p.devicePixelRatio());
}

// Grabs the modal dialog the next call opens, then closes it with reject().
void grabNextDialog(const char* picture, int waitMs = 300) {
    QTimer::singleShot(waitMs, [picture] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            std::fprintf(stderr, "no dialog for %s\n", picture);
            failed = true;
            return;
        }
        save(box, picture);
        if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The folder picker opens in the home folder: give it one with folders to show.
    for (const char* sub : {"文档", "下载", "图片", "Music", "projects_2024", "新建文件夹"})
        QDir(home.path()).mkpath(QString::fromUtf8(sub));
    qputenv("HOME", home.path().toLocal8Bit());
    // The history of renames, of this run only.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));

    QApplication app(argc, argv);
    setUpApplication(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_grabs <folder>\n");
        return 2;
    }
    outFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outFolder);
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    scaleName = factor.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(factor);
    {
        // The load button's folder, filled below.
        QTemporaryDir files;
        QString picked = files.path();
        WindowServices services;
        services.pickFolder = [&picked](QWidget*, const QString&, const QString&) { return picked; };
        MainWindow w(services);
        w.show();
        settle();
        save(&w, "window");
        // Each page of the tab control (page-0 ... page-6).
        auto* tabs = w.controls().pages;
        for (int p = 0; p < tabs->count(); ++p) {
            tabs->setCurrentIndex(p);
            settle(50);
            save(tabs, QStringLiteral("page-%1").arg(p).toLatin1().constData());
        }
        tabs->setCurrentIndex(1);

        // Thirty mixed names through the load button, then 文件名前加 "新_".
        for (const char* name : testdata::kMixedNames) {
            QFile f(files.filePath(QString::fromUtf8(name)));
            if (!f.open(QIODevice::WriteOnly)) failed = true;
        }
        // A subfolder (not loaded) holds the new name of a.txt: that row is
        // marked in red.
        QFile a(files.filePath(QStringLiteral("a.txt")));
        if (!a.open(QIODevice::WriteOnly) || !QDir(files.path()).mkdir(QString::fromUtf8("新_a.txt"))) failed = true;
        w.controls().list.loadFolder->click();
        w.controls().pages->setCurrentIndex(2);
        w.controls().add.prefixText->setText(QString::fromUtf8("新_"));
        w.controls().add.preview->click();
        while (w.applyForecast().pending()) settle(20);  // the marks come from a worker thread
        for (int r = 0; r < w.list().count(); ++r)
            if (w.list().row(r).applyProblem) {
                w.listView()->scrollTo(w.listView()->model()->index(r, 0), QAbstractItemView::PositionAtCenter);
                break;
            }
        settle();
        save(&w, "list");

        // Names meant to mislead, and right-to-left ones, loaded and restored.
        QTemporaryDir tricky;
        for (const char16_t* name :
             {u"evil\u202Egpj.exe", u"bell.txt", u"bell\u0007.txt", u"bell\u2407.txt", u"cr\rlf\n\u001B[31m.txt",
              u"\u200B\u200F\uFEFF报告.doc", u"\u2066\u05E9\u05DC\u05D5\u05DD 2\u2069.txt",
              u"\u05E9\u05DC\u05D5\u05DD abc.txt", u"\u0645\u0644\u0641 1.pdf", u"中文 \u0645\u0644\u0641 (2).jpg",
              u"a\u200Db\u0085c\u2028d.txt"}) {
            QFile f(tricky.filePath(QString::fromUtf16(name)));
            if (!f.open(QIODevice::WriteOnly)) failed = true;
        }
        picked = tricky.path();
        w.controls().list.loadFolder->click();
        w.controls().list.restoreNames->click();
        settle();
        save(&w, "names");
        // The restore's lines, from the first, in a taller log.
        auto* log = w.controls().log;
        const QSize logSize = log->size();
        log->resize(logSize.width(), 260);
        log->verticalScrollBar()->setValue(0);
        settle(50);
        save(log, "names-log");
        log->resize(logSize);

        // A few batches, then page 工具箱 with its history.
        picked = files.path();
        w.controls().list.loadFolder->click();
        w.controls().add.preview->click();
        w.controls().add.start->click();
        w.controls().list.restoreNames->click();
        w.controls().add.preview->click();
        w.controls().add.start->click();
        tabs->setCurrentIndex(5);
        settle();
        save(tabs, "history");
        save(&w, "history-window");
        grabNextDialog("undo-question");
        w.controls().history.undo->click();
        tabs->setCurrentIndex(1);

        grabNextDialog("message");
        w.inform(lit("请填写要过滤的文件扩展名！"), lit("信息："));
        grabNextDialog("question");
        w.askYesNo(lit("你确实要修改扩展名吗？此操作可能会在成原文件无法运行！"), lit("提示："));
        grabNextDialog("folder", 800);
        BrowseForFolder(&w, QString::fromUtf8("请选择文件所在目录："), QDir::homePath());

        // A long command shows its progress dialog after a second.
        QElapsedTimer t;
        t.start();
        qint64 done = 0;
        while (t.elapsed() < 1500) {
            w.keepResponsive(done, 1000);
            if (done < 420) ++done;
        }
        // The dialog is not modal (the close box must reach the window); the
        // window behind it shows its command buttons greyed.
        if (auto* progress = w.findChild<QProgressDialog*>()) {
            save(progress, "progress");
            save(&w, "window-busy");
        } else {
            std::fprintf(stderr, "no progress dialog\n");
        }
        w.endLongCommand();
        settle();
    }
    return failed ? 1 : 0;
}
