// 载入文件目录 (with the folder picker answered by the test), 开始过滤 and 开始排序
// driven through the window's controls.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "Click.h"
#include "ControlPick.h"
#include "ListCells.h"
#include "ListColumns.h"
#include "LoadedRows.h"
#include "app/LoadActions.h"
#include "app/MainWindow.h"
#include "filelist/Load.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// QVERIFY returns from this helper only, so a null button is recorded as a failure and setChecked
// is skipped, while the calling test carries on.
void check(QAbstractButton* b) {
    QVERIFY(b);
    b->setChecked(true);
}

}  // namespace

// Every slot builds its own window; only dir_ is shared, filled once by initTestCase and removed
// with the object.
class TestLoadWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    // Four empty files: one with an upper-case extension and one with none, plus a subfolder that
    // the load test's count of 4 shows is not listed as a row.
    void initTestCase() {
        for (const char* n : {"b.txt", "a.TXT", "c.doc", "README"}) {
            QFile f(dir_.filePath(QString::fromUtf8(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir_.path()).mkdir("sub"));
    }
    void loadButtonLoadsThePickedFolder() {
        QWidget* owner = nullptr;
        QString title;
        WindowServices services;
        // The stub stands in for the folder dialog: it records the owner and title it was given
        // and returns dir_ at once, so the click loads without any user.
        services.pickFolder = [&](QWidget* o, const QString& t, const QString&) {
            owner = o;
            title = t;
            return dir_.path();
        };
        MainWindow w(services);
        click(w, w.controls().list.loadFolder);
        QCOMPARE(owner, &w);
        QCOMPARE(title, QString::fromUtf8("请选择文件所在目录："));
        QCOMPARE(w.list().count(), 4);
        for (int r = 0; r < 4; ++r) {
            QVERIFY(test::checked(w.list(), r));
            QCOMPARE(toUnicode(test::cell(w.list(), r, ColFolder)), dir_.path() + '/');
        }
        QCOMPARE(w.logPanel()->toPlainText(), QString::fromUtf8("载入文件  4条\n"));
        // Column 0 fitted to "README"; the working columns stay out of sight.
        QCOMPARE(w.listView()->columnWidth(0), 6 * 6 + 30);
        QCOMPARE(w.listView()->model()->columnCount(), 4);
        QVERIFY(!w.list().isBusy());
    }

    // Row 1 is unchecked before the second click, so a reload would show up as a checked row
    // again; an empty string from the picker is the cancel.
    void cancelledPickerLeavesTheListAsItWas() {
        QString picked = dir_.path();
        WindowServices services;
        services.pickFolder = [&](QWidget*, const QString&, const QString&) { return picked; };
        MainWindow w(services);
        click(w, w.controls().list.loadFolder);
        w.list().setChecked(1, false);
        const QString log = w.logPanel()->toPlainText();
        picked = QString();  // the user cancels
        click(w, w.controls().list.loadFolder);
        QCOMPARE(w.list().count(), 4);
        QVERIFY(!test::checked(w.list(), 1));
        QCOMPARE(w.logPanel()->toPlainText(), log);
    }

    // The picker opens where the last folder was loaded, in the next run too
    // (the settings file under a temporary configuration folder), and at
    // home once that folder is gone.
    void pickerStartsAtTheLastFolderLoaded() {
        // The settings are sent to a temporary folder, and the old value is put back before the
        // comparisons, so a failed check does not leave it changed for later tests.
        QTemporaryDir config;
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        auto gone = std::make_unique<QTemporaryDir>();
        const QString gonePath = gone->path();
        QStringList starts;
        WindowServices services;
        // Each call is a fresh window, standing for a new program run. The picked path is captured
        // by value because the stub outlives this call.
        const auto run = [&](const QString& picked) {
            services.pickFolder = [&starts, picked](QWidget*, const QString&, const QString& start) {
                starts << start;
                return picked;
            };
            MainWindow w(services);
            click(w, w.controls().list.loadFolder);
        };
        run(gonePath);
        run(QString());  // cancelled: the folder kept stays
        gone.reset();
        run(dir_.path());
        run(QString());
        qputenv("XDG_CONFIG_HOME", oldConfig);
        // Trace: run 1 starts at home since nothing is kept, and loads gonePath. Run 2 starts
        // there and is cancelled. gonePath is then deleted, so run 3 starts at home again and
        // loads dir_. Run 4 starts at dir_.
        QCOMPARE(starts, (QStringList{QDir::homePath(), gonePath, QDir::homePath(), dir_.path()}));
        QSettings kept(config.path() + "/kelmora/kelmora.conf", QSettings::IniFormat);
        QCOMPARE(kept.value("picker/lastFolder").toString(), dir_.path());
    }

    void filterButtonReadsTheControls_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ButtonPick>("radio");
        QTest::addColumn<QStringList>("remaining");
        // Matching is case-sensitive here: keeping "txt" drops a.TXT, and removing "TXT" drops
        // only a.TXT.
        QTest::newRow("keep") << "txt" << PICK(prep.keepExtension) << QStringList{"b.txt"};
        QTest::newRow("remove") << "TXT" << PICK(prep.removeExtension) << QStringList{"b.txt", "c.doc", "README"};
        // An empty ButtonPick checks no radio, so the filter leaves all four rows in their load
        // order.
        QTest::newRow("neither") << "txt" << ButtonPick() << QStringList{"b.txt", "a.TXT", "c.doc", "README"};
    }
    void filterButtonReadsTheControls() {
        QFETCH(QString, typed);
        QFETCH(ButtonPick, radio);
        QFETCH(QStringList, remaining);
        MainWindow w;
        QList<QByteArray> paths;
        for (const char* n : {"b.txt", "a.TXT", "c.doc", "README"})
            paths << QFile::encodeName(dir_.filePath(QString::fromUtf8(n)));
        // Loaded as dropped paths rather than through the picker, so the rows come in the order of
        // this list.
        LoadDropped(w.list(), w, paths);
        auto* edit = w.controls().prep.extension;
        QVERIFY(edit);
        edit->setText(typed);
        if (radio) check(radio(w.controls()));
        click(w, w.controls().prep.filter);
        QCOMPARE(test::column(w.list(), ColLoadedName), remaining);
    }

    void emptyExtensionShowsTheMessage() {
        MainWindow w;
        LoadDropped(w.list(), w, {QFile::encodeName(dir_.filePath("c.doc"))});
        check(w.controls().prep.keepExtension);
        QString text, title;
        // The zero-delay timer fires inside the message box's own event loop started by the click;
        // it reads the box and accepts it so the click can return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            box->accept();
        });
        click(w, w.controls().prep.filter);
        QCOMPARE(text, QString::fromUtf8("请填写要过滤的文件扩展名！"));
        QCOMPARE(title, QString::fromUtf8("信息："));
        // Accepting the message does not filter: the single row is still there.
        QCOMPARE(w.list().count(), 1);
    }

    void sortButtonReadsTheControls_data() {
        QTest::addColumn<ButtonPick>("radio");
        QTest::addColumn<QStringList>("order");
        // With these values, newest first orders by ascending third value: noon 3600, eleven 7200,
        // ten 10800. Oldest first is the reverse.
        QTest::newRow("newest first") << PICK(prep.newestFirst) << QStringList{"noon", "eleven", "ten"};
        QTest::newRow("oldest first") << PICK(prep.oldestFirst) << QStringList{"ten", "eleven", "noon"};
        // Without a radio checked, sorting keeps the order the rows were appended in.
        QTest::newRow("neither") << ButtonPick() << QStringList{"eleven", "ten", "noon"};
    }
    void sortButtonReadsTheControls() {
        QFETCH(ButtonPick, radio);
        QFETCH(QStringList, order);
        MainWindow w;
        RowStore rows;
        const char* name[] = {"eleven", "ten", "noon"};
        const qint64 age[] = {7200, 10800, 3600};
        for (int i = 0; i < 3; ++i) rows.emplace_back() = test::loadedRow("/files/", name[i], age[i]);
        w.list().appendRows(std::move(rows));
        if (radio) check(radio(w.controls()));
        click(w, w.controls().prep.sort);
        QCOMPARE(test::column(w.list(), ColLoadedName), order);
    }
};

QTEST_MAIN(TestLoadWindow)
#include "test_load.moc"
