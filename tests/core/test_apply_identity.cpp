// Renames happen only in the folders the rows were loaded from: a folder
// whose path leads elsewhere by the time of a batch (moved away, a link to
// another folder put in its place) has its rows fail, and the forecast says
// so; a folder loaded through a link stays usable while the link leads to
// it; drops from several folders keep each folder apart.
#include <unistd.h>
#include <QDirIterator>
#include <QtTest>
#include <cstdio>
#include <functional>

#include "Forecasts.h"
#include "ListCells.h"
#include "ListColumns.h"
#include "RecordingUi.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "apply/ChangeExtension.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// A folder of test folders, each holding the same names.
class Tree : public Folder {
public:
    // A folder with files whose contents tell folder and name apart.
    void folder(const QByteArray& name, const QList<QByteArray>& files) const {
        Folder::folder(name);
        for (const QByteArray& file : files) write(name + '/' + file, name + '/' + file);
    }
    // Every file under the tree (links not followed): "folder/name=content".
    QStringList files() const {
        const QString root = QFile::decodeName(path());
        QStringList out;
        QDirIterator it(root, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            const QString content = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "<unreadable>";
            out << file.mid(root.size() + 1) + '=' + content;
        }
        out.sort();
        return out;
    }
};

// Previews "p_" + the present base name in every row.
void previewPrefix(FileListModel& list) {
    for (int r = 0; r < list.count(); ++r)
        test::setCell(list, r, ColNewName, "p_" + test::cell(list, r, ColCurrentName));
}

QStringList problems(FileListModel& list) {
    test::markApplyProblems(list);
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << (list.row(r).applyProblem ? toUnicode(applyProblemText(*list.row(r).applyProblem)) : QString());
    return out;
}

QStringList repeated(const QString& text, int n) { return QStringList(QList<QString>(n, text)); }

// Renames a folder away and puts a link to another folder in its place.
void swapInLink(const QByteArray& folder, const QByteArray& movedTo, const QByteArray& linkTarget) {
    QCOMPARE(::rename(folder.constData(), movedTo.constData()), 0);
    QCOMPARE(symlink(linkTarget.constData(), folder.constData()), 0);
}
void swapBack(const QByteArray& folder, const QByteArray& movedTo) {
    QCOMPARE(unlink(folder.constData()), 0);
    QCOMPARE(::rename(movedTo.constData(), folder.constData()), 0);
}

// Swaps the loaded folder for a link once the batch has done its first row.
class SwappingUi : public RecordingUi {
public:
    std::function<void()> swap;
    bool keepResponsive(qint64 done, qint64 total) override {
        if (done == 1 && swap) swap();
        return RecordingUi::keepResponsive(done, total);
    }
};

}  // namespace

class TestApplyIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Between preview and apply, another program moves the loaded folder away
    // and puts a link to a folder with the same names in its place.
    void swappedFolder() {
        Tree t;
        t.folder("loaded", {"a.txt", "b.txt"});
        t.folder("other", {"a.txt", "b.txt"});
        FileListModel list;
        RecordingUi ui;
        loadFolderCommand(list, ui, t.pathOf("loaded"));
        QCOMPARE(list.count(), 2);
        previewPrefix(list);
        QCOMPARE(problems(list), repeated("", 2));
        const QStringList before = t.files();

        swapInLink(t.pathOf("loaded"), t.pathOf("moved"), "other");
        const QStringList swapped = t.files();
        const QString reason = toUnicode(applyProblemText(ApplyProblem::FolderChanged));
        QCOMPARE(problems(list), repeated(reason, 2));

        ui.log.clear();
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("失败", 2));
        QVERIFY(ui.logText().contains(lit(" 本次共执行命令 2 条")));
        ChangeExtension(list, ui, ".new");
        QCOMPARE(column(list, ColStatus), repeated("失败", 2));
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("还原失败", 2));
        // Nothing anywhere has changed: not the other folder, not the moved one.
        QCOMPARE(t.files(), swapped);

        // The folder back in its place: the same rows go through.
        swapBack(t.pathOf("loaded"), t.pathOf("moved"));
        QCOMPARE(t.files(), before);
        QCOMPARE(problems(list), repeated("", 2));
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("成功", 2));
        QCOMPARE(t.files(), (QStringList{"loaded/p_a.txt=loaded/a.txt", "loaded/p_b.txt=loaded/b.txt",
                                         "other/a.txt=other/a.txt", "other/b.txt=other/b.txt"}));
    }

    // The swap happens while the batch runs: the batch goes on in the folder
    // it opened, the loaded one, wherever it is now.
    void folderSwappedDuringTheBatch() {
        Tree t;
        t.folder("loaded", {"a.txt", "b.txt", "c.txt"});
        t.folder("other", {"a.txt", "b.txt", "c.txt"});
        FileListModel list;
        SwappingUi ui;
        loadFolderCommand(list, ui, t.pathOf("loaded"));
        previewPrefix(list);
        ui.swap = [&] { swapInLink(t.pathOf("loaded"), t.pathOf("moved"), "other"); };
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("成功", 3));
        QCOMPARE(t.files(),
                 (QStringList{"moved/p_a.txt=loaded/a.txt", "moved/p_b.txt=loaded/b.txt", "moved/p_c.txt=loaded/c.txt",
                              "other/a.txt=other/a.txt", "other/b.txt=other/b.txt", "other/c.txt=other/c.txt"}));
    }

    // A folder picked through a link: renamed in the folder it leads to,
    // while it leads there; once it leads elsewhere, its rows fail.
    void folderLoadedThroughALink() {
        Tree t;
        t.folder("real", {"a.txt", "b.txt"});
        t.folder("other", {"p_a.txt", "p_b.txt"});
        QCOMPARE(symlink("real", t.pathOf("ln").constData()), 0);
        FileListModel list;
        RecordingUi ui;
        loadFolderCommand(list, ui, t.pathOf("ln"));
        previewPrefix(list);
        QCOMPARE(problems(list), repeated("", 2));
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("成功", 2));
        QCOMPARE(t.files(), (QStringList{"other/p_a.txt=other/p_a.txt", "other/p_b.txt=other/p_b.txt",
                                         "real/p_a.txt=real/a.txt", "real/p_b.txt=real/b.txt"}));

        // The link now leads to a folder holding the present names.
        QCOMPARE(unlink(t.pathOf("ln").constData()), 0);
        QCOMPARE(symlink("other", t.pathOf("ln").constData()), 0);
        const QStringList relinked = t.files();
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("还原失败", 2));
        QCOMPARE(t.files(), relinked);

        QCOMPARE(unlink(t.pathOf("ln").constData()), 0);
        QCOMPARE(symlink("real", t.pathOf("ln").constData()), 0);
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("还原成功", 2));
        QCOMPARE(t.files(), (QStringList{"other/p_a.txt=other/p_a.txt", "other/p_b.txt=other/p_b.txt",
                                         "real/a.txt=real/a.txt", "real/b.txt=real/b.txt"}));
    }

    // Dropped files of two folders, mixed: the same new name in two folders
    // is no conflict, in one folder it is; a swap of one folder fails its
    // rows only. The forecast agrees with the batch throughout.
    void dropsFromSeveralFolders() {
        Tree t;
        t.folder("one", {"a.txt", "b.txt"});
        t.folder("two", {"a.txt", "c.txt"});
        t.folder("elsewhere", {"a.txt", "c.txt"});
        FileListModel list;
        RecordingUi ui;
        LoadDropped(list, ui,
                    {t.pathOf("one/a.txt"), t.pathOf("two/a.txt"), t.pathOf("one/b.txt"), t.pathOf("two/c.txt")});
        QCOMPARE(list.count(), 4);
        const QList<QByteArray> newNames{"x", "x", "x", "y"};
        for (int r = 0; r < 4; ++r) test::setCell(list, r, ColNewName, newNames[r]);
        const QString duplicate = toUnicode(applyProblemText(ApplyProblem::DuplicateTarget));
        QCOMPARE(problems(list), (QStringList{"", "", duplicate, ""}));
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "成功", "失败", "成功"}));
        RestoreLoadedNames(list, ui);
        QCOMPARE(column(list, ColStatus), repeated("还原成功", 4));

        swapInLink(t.pathOf("two"), t.pathOf("two-moved"), "elsewhere");
        const QStringList swapped = t.files();
        for (int r = 0; r < 4; ++r) test::setCell(list, r, ColNewName, newNames[r]);
        const QString changed = toUnicode(applyProblemText(ApplyProblem::FolderChanged));
        QCOMPARE(problems(list), (QStringList{"", changed, duplicate, changed}));
        ApplyNewNames(list, ui);
        QCOMPARE(column(list, ColStatus), (QStringList{"成功", "失败", "失败", "失败"}));
        QStringList expected = swapped;
        expected.replaceInStrings("one/a.txt=", "one/x.txt=");
        expected.sort();
        QCOMPARE(t.files(), expected);
    }
};

QTEST_GUILESS_MAIN(TestApplyIdentity)
#include "test_apply_identity.moc"
