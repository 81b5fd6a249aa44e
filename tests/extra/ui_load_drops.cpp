// Files dragged from a file manager and dropped anywhere on the window, as the
// platform hands them over: the window picks the control under the mouse and
// its drop target must take the drop there, whatever the control.
#include <fcntl.h>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QtTest>

#include "ControlPick.h"
#include "ListCells.h"
#include "ListColumns.h"
#include "TempFolder.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"

using namespace kelmora;

namespace {

// Gives back a new object that the caller owns; the tests hold it in a unique_ptr. Each path
// becomes a file URL through fromLocalFile, and the same paths are also stored as text, one per
// line.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    // File managers offer the paths as plain text too.
    data->setText(paths.join(u'\n'));
    return data;
}

// Drop data as the platform hands it over: every reading of the list fetches
// it whole from the file manager again. Counts those fetches.
class PlatformDropData : public QMimeData {
public:
    // This is mutable because retrieveData is const. The large-drop test expects it to be exactly
    // 1 after enter, three moves and the drop, so the window may read the list only once in that
    // whole gesture.
    mutable int listFetches = 0;

protected:
    // Only requests for text/uri-list are counted; reading the text format leaves the count alone.
    // The stored bytes still come from the base class.
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (type == QLatin1String("text/uri-list")) ++listFetches;
        return QMimeData::retrieveData(type, as);
    }
};

// A list of files as a file manager offers it on the platform: the bytes of
// a text/uri-list (each address followed by CR LF) and the paths as text.
PlatformDropData* fileManagerData(const QStringList& paths) {
    // The list goes in as raw uri-list bytes through setData, not through setUrls, so the window
    // has to parse the addresses itself. toEncoded percent-escapes each path, so spaces and the
    // Chinese letters travel as escapes.
    auto* data = new PlatformDropData;
    QByteArray uris;
    for (const QString& p : paths) uris += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), uris);
    data->setText(paths.join(u'\n'));
    return data;
}

}  // namespace

// The two folders and their files are made once in initTestCase and shared by every test. No test
// renames or deletes them.
class TestLoadDrops : public QObject {
    Q_OBJECT

    test::Folder dirA_, dirB_;
    // These are the decoded full paths of one.txt and 二.doc in dirA_ and of three in dirB_.
    QString a1_, a2_, b1_;

    // Where a control's centre lies in the window.
    static QPoint centreOf(MainWindow& w, QWidget* c) { return c->mapTo(&w, c->rect().center()); }

    // This delivers a drag enter or move through the window system interface, as the platform
    // does, at a point in window coordinates. By default it offers both copy and move; the
    // response tells whether the drag was taken and with which action.
    QPlatformDragQtResponse drag(MainWindow& w, const QMimeData* data, QPoint at,
                                 Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        return QWindowSystemInterface::handleDrag(w.windowHandle(), data, at, actions, Qt::LeftButton, {});
    }
    QPlatformDropQtResponse drop(MainWindow& w, const QMimeData* data, QPoint at) {
        return QWindowSystemInterface::handleDrop(w.windowHandle(), data, at, Qt::CopyAction | Qt::MoveAction,
                                                  Qt::LeftButton, {});
    }
    // Null data with IgnoreAction tells the window the drag has left it, so the next drag is a
    // fresh enter.
    void leave(MainWindow& w) {
        QWindowSystemInterface::handleDrag(w.windowHandle(), nullptr, QPoint(), Qt::IgnoreAction, Qt::NoButton, {});
    }

private Q_SLOTS:
    // One name in dirA_ is not ASCII, and dirB_ holds a folder, so that drops can mix files with a
    // folder.
    void initTestCase() {
        dirA_.file("one.txt");
        dirA_.file("二.doc");
        dirB_.file("three");
        dirB_.folder("folder");
        a1_ = QFile::decodeName(dirA_.pathOf("one.txt"));
        a2_ = QFile::decodeName(dirA_.pathOf("二.doc"));
        b1_ = QFile::decodeName(dirB_.pathOf("three"));
    }

    // Each row names the control the drop lands on; the null pick stands for the edit box.
    void filesDroppedOverAnyControlAreLoaded_data() {
        QTest::addColumn<test::WidgetPick>("target");
        QTest::newRow("list") << PICK_WIDGET(fileList);
        QTest::newRow("button") << PICK_WIDGET(list.selectAll);
        QTest::newRow("log panel") << PICK_WIDGET(log);
        QTest::newRow("edit box") << test::WidgetPick();  // the first edit box of the window
    }
    // Four entries are dropped in this order: two files from different folders, a folder, then
    // 二.doc. The test expects three rows in that order, with the folder left out.
    void filesDroppedOverAnyControlAreLoaded() {
        QFETCH(test::WidgetPick, target);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The edit box is found by its type, while every other row gets its control from the
        // window's controls.
        QWidget* c = !target ? static_cast<QWidget*>(w.findChild<QLineEdit*>()) : target(w.controls());
        QVERIFY(c);
        QVERIFY(c->isVisible());
        const QPoint at = centreOf(w, c);
        // The edit box's text is saved only in the edit box row, so the end of the test can show
        // that the drop inserted no text.
        const QString editBefore = !target ? static_cast<QLineEdit*>(c)->text() : QString();

        std::unique_ptr<QMimeData> data(filesData({a1_, b1_, QFile::decodeName(dirB_.pathOf("folder")), a2_}));
        const QPlatformDragQtResponse entered = drag(w, data.get(), at);
        QVERIFY(entered.isAccepted());
        // Taken as a copy, never a move: the file manager must not delete anything.
        QCOMPARE(entered.acceptedAction(), Qt::CopyAction);
        const QPlatformDropQtResponse dropped = drop(w, data.get(), at);
        QVERIFY(dropped.isAccepted());
        // QTRY is needed because the rows may appear only after the drop has been answered.
        QTRY_COMPARE(w.list().count(), 3);

        QCOMPARE(toUnicode(test::cell(w.list(), 0, ColLoadedName)), QString("one.txt"));
        // Row 1 is three, from dirB_, so its folder column must be dirB_'s path.
        QCOMPARE(toUnicode(test::cell(w.list(), 1, ColFolder)), QFile::decodeName(dirB_.pathOf("")));
        // Row 2 is 二.doc, and its current name column holds the name without its extension.
        QCOMPARE(toUnicode(test::cell(w.list(), 2, ColCurrentName)), QString("二"));
        for (int r = 0; r < 3; ++r) QVERIFY(test::checked(w.list(), r));
        QVERIFY(w.logPanel()->toPlainText().endsWith(QString::fromUtf8("载入文件  3条\n")));
        // The drop did not end up in the edit box as text.
        if (!target) QCOMPARE(static_cast<QLineEdit*>(c)->text(), editBefore);
    }

    void otherDataIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("html") << "html";
        QTest::newRow("web address") << "address";
        QTest::newRow("files offered only for moving") << "move";
    }
    // No control may take the drag, and after a short wait the list and the log must both still be
    // empty.
    void otherDataIsRefused() {
        QFETCH(QString, kind);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // findChild can return null, which is why the loop skips a null control.
        const QList<QWidget*> targets = {w.listView(), w.logPanel(), w.findChild<QAbstractButton*>(),
                                         w.findChild<QLineEdit*>()};
        std::unique_ptr<QMimeData> data(new QMimeData);
        // Non-file kinds are offered with every action; only the move row narrows the offer to
        // MoveAction, so a copy cannot be chosen.
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        if (kind == "text") data->setText(a1_);
        if (kind == "html") data->setHtml("<a href=\"file://" + a1_ + "\">one</a>");
        if (kind == "address") {
            data->setUrls({QUrl("https://example.com/one.txt")});
            data->setText("https://example.com/one.txt");
        }
        if (kind == "move") {
            // reset deletes the empty QMimeData and takes ownership of the file data.
            data.reset(filesData({a1_}));
            actions = Qt::MoveAction;
        }
        for (QWidget* c : targets) {
            if (!c) continue;
            const QPlatformDragQtResponse entered = drag(w, data.get(), centreOf(w, c), actions);
            QVERIFY2(!entered.isAccepted(), qPrintable(c->objectName()));
            // Leaving after each control makes every control see its own drag enter.
            leave(w);
        }
        // The wait gives any queued load a chance to run before the test checks that nothing was
        // loaded.
        QTest::qWait(20);
        QCOMPARE(w.list().count(), 0);
        QVERIFY(w.logPanel()->toPlainText().isEmpty());
    }

    void nameNotValidUtf8IsLeftOutAndReported() {
        // A file whose name is GBK bytes, as an older system may have left it.
        const QByteArray bad = dirB_.pathOf("\xb6\xfe.txt");
        // The file is made with POSIX open so that the exact bytes become its name, with no
        // conversion through QString.
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint at = centreOf(w, w.listView());
        std::unique_ptr<QMimeData> data(new QMimeData);
        // The raw bytes are percent-escaped, with '/' kept, so the URL carries the name unchanged.
        // The second URL is a normal file, so one row is loaded and one file is reported as left
        // out.
        data->setUrls({QUrl::fromEncoded("file://" + bad.toPercentEncoding("/")), QUrl::fromLocalFile(a1_)});
        QVERIFY(drag(w, data.get(), at).isAccepted());
        QVERIFY(drop(w, data.get(), at).isAccepted());
        QTRY_VERIFY(!w.logPanel()->toPlainText().isEmpty());
        QCOMPARE(test::column(w.list(), ColLoadedName), QStringList{"one.txt"});
        QCOMPARE(w.logPanel()->toPlainText(),
                 QString::fromUtf8("载入文件  1条\n未载入 1 个文件：文件名不是有效的 UTF-8 编码\n"));
        ::unlink(bad.constData());
    }

    // A drop of 200,000 files, in a folder in memory where one is at hand,
    // carried over several controls: the list is fetched from the file
    // manager once, and the drop loads every file with the progress a folder
    // load shows.
    void dropOfTwoHundredThousandFilesLoads() {
        constexpr int kFiles = 200000;
        // A folder in /dev/shm keeps the making of 200,000 files quick. QTemporaryDir replaces the
        // XXXXXX and removes the folder with its files when it goes out of scope.
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/kelmora-drop-XXXXXX")
                                                       : QDir::tempPath() + "/kelmora-drop-XXXXXX";
        QTemporaryDir dir(base);
        QVERIFY(dir.isValid());
        QStringList paths;
        paths.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            // Numbers are padded to six digits, so i = 199999 gives "文件 199999.txt", the name the
            // last row is checked against.
            paths << dir.filePath(QString("文件 %1.txt").arg(i, 6, 10, QChar('0')));
            const int fd = ::open(QFile::encodeName(paths.last()).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool progressShown = false;
        // The dialog can be gone by the time the load ends, so a timer records every 20 ms whether
        // it was ever visible.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &w, [&] {
            if (auto* d = w.findChild<QProgressDialog*>(); d && d->isVisible()) progressShown = true;
        });
        watch.start(20);

        const QPoint at = centreOf(w, w.listView());
        std::unique_ptr<PlatformDropData> data(fileManagerData(paths));
        QElapsedTimer t;
        t.start();
        // The drag enters over the log panel, moves over the button, the edit box and the list,
        // and is dropped on the list. Each step must be accepted, with a single fetch of the list
        // overall.
        const QPlatformDragQtResponse entered = drag(w, data.get(), centreOf(w, w.logPanel()));
        qInfo("drag entered in %lld ms", t.restart());
        QVERIFY(entered.isAccepted());
        for (QWidget* c : {static_cast<QWidget*>(w.findChild<QAbstractButton*>()),
                           static_cast<QWidget*>(w.findChild<QLineEdit*>()), static_cast<QWidget*>(w.listView())}) {
            if (c) QVERIFY2(drag(w, data.get(), centreOf(w, c)).isAccepted(), qPrintable(c->objectName()));
        }
        qInfo("drag carried over three controls in %lld ms", t.restart());
        const QPlatformDropQtResponse dropped = drop(w, data.get(), at);
        qInfo("drop answered in %lld ms", t.restart());
        QVERIFY(dropped.isAccepted());
        QCOMPARE(data->listFetches, 1);
        // The load may take up to 120 s. t was restarted when the drop was answered, so
        // t.elapsed() counts from there.
        QTRY_VERIFY_WITH_TIMEOUT(w.logPanel()->toPlainText().contains(QString::fromUtf8("载入文件")), 120000);
        qInfo("loaded in %lld ms", t.elapsed());
        QCOMPARE(w.list().count(), kFiles);
        QCOMPARE(w.logPanel()->toPlainText(), QString::fromUtf8("载入文件  %1条\n").arg(kFiles));
        QCOMPARE(toUnicode(test::cell(w.list(), kFiles - 1, ColLoadedName)), QString("文件 199999.txt"));
        QVERIFY(test::checked(w.list(), kFiles - 1));
        // A progress dialog is required only when the load ran for a second or more after the drop
        // was answered.
        QVERIFY2(progressShown || t.elapsed() < 1000, "a load of more than a second shows its progress");
    }

    // One file is dropped first so that the list is not empty. A later drop of only folders is
    // still accepted, leaves zero rows and logs a count of 0.
    void dropOfOnlyFoldersEmptiesTheList() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint at = centreOf(w, w.listView());
        std::unique_ptr<QMimeData> files(filesData({a1_}));
        drag(w, files.get(), at);
        drop(w, files.get(), at);
        QTRY_COMPARE(w.list().count(), 1);

        std::unique_ptr<QMimeData> folders(
            filesData({QFile::decodeName(dirA_.path()), QFile::decodeName(dirB_.pathOf("folder"))}));
        QVERIFY(drag(w, folders.get(), at).isAccepted());
        QVERIFY(drop(w, folders.get(), at).isAccepted());
        QTRY_VERIFY(w.logPanel()->toPlainText().endsWith(QString::fromUtf8("载入文件  0条\n")));
        QCOMPARE(w.list().count(), 0);
    }
};

// This creates the application and runs each private slot in turn, feeding the rows from its _data
// slot.
QTEST_MAIN(TestLoadDrops)
#include "ui_load_drops.moc"
