// `kelmora [FILE|FOLDER]...`: help and version without a display, an
// unknown option, no display at all (the program run as a child process),
// and what the window loads from the paths named.
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include "ListCells.h"
#include "ListColumns.h"
#include "TempFolder.h"
#include "app/LoadActions.h"
#include "app/MainWindow.h"
#include "filelist/Load.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out, err;
};

// Runs the program with the display variables taken out of its environment
// and `extra` added.
Run runProgram(const QStringList& arguments, const QStringList& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    for (const QString& e : extra) env.insert(e.section('=', 0, 0), e.section('=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELMORA_PROGRAM), arguments);
    Run run;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitCode();
    run.status = p.exitStatus();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QString logOf(MainWindow& w) { return w.logPanel()->toPlainText(); }

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir config_;

private Q_SLOTS:
    // The folder the picker is to open at goes to a settings file of the test's own.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path())); }

    // No display is needed to ask for help or the version.
    void helpAndVersionWithoutADisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << "--help" << QString::fromUtf8("用法：kelmora [选项] [文件或文件夹...]");
        QTest::newRow("-h") << "-h" << QString::fromUtf8("用法：kelmora [选项] [文件或文件夹...]");
        QTest::newRow("--version") << "--version" << QString::fromUtf8("Kelmora 批量改名 ") + KELMORA_VERSION_TEXT;
        QTest::newRow("-v, with a file named") << "-v" << QString::fromUtf8("Kelmora 批量改名 ") + KELMORA_VERSION_TEXT;
    }
    void helpAndVersionWithoutADisplay() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        const Run run = runProgram({option, QStringLiteral("/tmp")});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.split('\n').first(), expected);
        QCOMPARE(run.err, QString());
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            QVERIFY(run.out.contains(QLatin1String("--help")) && run.out.contains(QLatin1String("--version")));
        } else {
            QCOMPARE(run.out.count('\n'), 1);
        }
    }

    void unknownOptionEndsWithTwo() {
        const Run run = runProgram({QStringLiteral("--rename-everything"), QStringLiteral("/tmp")});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QString::fromUtf8("kelmora: 未知选项：--rename-everything\n用 kelmora --help 查看用法。\n"));
    }

    // Without a display the program says so on one line and ends with 1;
    // it does not abort.
    void noDisplayEndsWithOne_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing set")
            << QStringList{}
            << QString::fromUtf8("kelmora: 没有图形显示（未设置 DISPLAY 或 WAYLAND_DISPLAY），不能打开窗口\n");
        QTest::newRow("an X display nobody serves")
            << QStringList{QStringLiteral("DISPLAY=:93")}
            << QString::fromUtf8("kelmora: 无法连接图形显示 :93，不能打开窗口\n");
        QTest::newRow("X asked for, no display")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
            << QString::fromUtf8("kelmora: 没有图形显示（未设置 DISPLAY），不能打开窗口\n");
        QTest::newRow("X with options, no display")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb:nograb;"), QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
            << QString::fromUtf8("kelmora: 没有图形显示（未设置 DISPLAY），不能打开窗口\n");
    }
    void noDisplayEndsWithOne() {
        QFETCH(QStringList, environment);
        QFETCH(QString, line);
        const Run run = runProgram({QStringLiteral("/tmp")}, environment);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, line);
    }

    // A folder named gives its files, not its subfolders, as a load of the
    // folder does; files of two folders keep their own folders, in the order
    // named; once the window shows.
    void startWithAFolder() {
        Folder dir;
        dir.file("a.txt");
        dir.file("中文.doc");
        dir.folder("sub");
        dir.file("sub/deeper.txt");
        MainWindow w;
        loadWhenShown(w, {dir.path()});
        QCOMPARE(w.list().count(), 0);  // not before the window shows
        w.show();
        QTRY_COMPARE(w.list().count(), 2);
        QStringList names = test::column(w.list(), ColLoadedName);
        names.sort();
        QCOMPARE(names, (QStringList{"a.txt", "中文.doc"}));
        QCOMPARE(test::column(w.list(), ColFolder), QStringList(2, QString::fromUtf8(dir.pathOf(""))));
        QVERIFY(test::checked(w.list(), 0) && test::checked(w.list(), 1));
        QCOMPARE(logOf(w), QString::fromUtf8("载入文件  2条\n"));
        // The folder picker opens there next.
        QCOMPARE(pickerStartFolder(), QFile::decodeName(dir.path()));
    }

    void startWithFilesOfTwoFolders() {
        Folder one, two;
        one.file("b.txt");
        one.file("skipped.txt");
        two.file("a.txt");
        MainWindow w;
        // A relative path counts from the working folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFile::decodeName(two.path())));
        const QByteArray oneName = one.path().mid(one.path().lastIndexOf('/') + 1);
        loadWhenShown(w, {one.pathOf("b.txt"), "./a.txt", two.pathOf("../" + oneName + "/b.txt")});
        w.show();
        QTRY_COMPARE(w.list().count(), 3);
        QDir::setCurrent(before);
        QCOMPARE(test::column(w.list(), ColLoadedName), (QStringList{"b.txt", "a.txt", "b.txt"}));
        const QString oneFolder = QString::fromUtf8(one.pathOf("")), twoFolder = QString::fromUtf8(two.pathOf(""));
        QCOMPARE(test::column(w.list(), ColFolder), (QStringList{oneFolder, twoFolder, oneFolder}));
        QCOMPARE(logOf(w), QString::fromUtf8("载入文件  3条\n"));
    }

    // A path that does not exist: a log line; nothing else is loaded for it,
    // and when it is the only path the list stays as it is.
    void startWithAMissingPath() {
        Folder dir;
        dir.file("a.txt");
        {
            MainWindow w;
            loadWhenShown(w, {dir.pathOf("gone.txt")});
            w.show();
            QTRY_VERIFY(!logOf(w).isEmpty());
            QCOMPARE(logOf(w),
                     QString::fromUtf8("找不到文件或文件夹：") + QString::fromUtf8(dir.pathOf("gone.txt")) + '\n');
            QCOMPARE(w.list().count(), 0);
        }
        MainWindow w;
        loadWhenShown(w, {"relative/gone\n.txt", dir.pathOf("a.txt")});
        w.show();
        QTRY_COMPARE(w.list().count(), 1);
        QCOMPARE(logOf(w), QString::fromUtf8("找不到文件或文件夹：relative/gone␊.txt\n载入文件  1条\n"));
    }

    void absolutePathsAreCleaned_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("absolute") << QByteArray("/a/b.txt") << QByteArray("/a/b.txt");
        QTest::newRow("relative") << QByteArray("b.txt") << QByteArray("/work/b.txt");
        QTest::newRow("dot steps") << QByteArray("./x/../y//z/") << QByteArray("/work/y/z");
        QTest::newRow("above the root") << QByteArray("/../../a") << QByteArray("/a");
        QTest::newRow("the root") << QByteArray("/") << QByteArray("/");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.txt") << QByteArray("/work/\xff\xfe.txt");
    }
    void absolutePathsAreCleaned() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, expected);
        QCOMPARE(absolutePath(path, "/work"), expected);
    }
};

QTEST_MAIN(TestCommandLine)
#include "ui_command_line.moc"
