// The no-replace rename and its fallbacks, and the check of new names.
#include <sys/wait.h>
#include <QtTest>

#include "RenamePath.h"
#include "apply/NameCheck.h"
#include "apply/RenameFile.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

// These declarations let the two types serve as QTest data columns in the tables below.
Q_DECLARE_METATYPE(std::optional<kelmora::NameProblem>)
Q_DECLARE_METATYPE(kelmora::RenameAbilities)

namespace {

// Converts a UTF-8 literal through lit, so the name-check rows can be written in plain Chinese.
Text gb(const char* utf8) { return lit(utf8); }

// Call number -> errno.
using CallErrors = QMap<int, int>;

}  // namespace

class TestRename : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamesAndNeverReplaces() {
        Folder f;
        f.add("a.txt");
        f.add("b.txt");
        const Snapshot before = f.snapshot();

        // The target exists, so the call returns EEXIST and the snapshot shows that neither file
        // was touched.
        QCOMPARE(test::renameNoReplace(f.pathOf("a.txt"), f.pathOf("b.txt")), EEXIST);
        QCOMPARE(f.snapshot(), before);

        // A name with Chinese characters and a space is accepted. The content of a.txt moves to
        // the new name, and the old name is gone.
        QCOMPARE(test::renameNoReplace(f.pathOf("a.txt"), f.pathOf("中文 c.txt")), 0);
        const Snapshot after = f.snapshot();
        QVERIFY(sameContents(before, after));
        QCOMPARE(after.value("中文 c.txt"), QByteArray("content of a.txt"));
        QVERIFY(!after.contains("a.txt"));

        // A missing source gives ENOENT, and the folder stays as it was after the previous step.
        QCOMPARE(test::renameNoReplace(f.pathOf("gone.txt"), f.pathOf("x.txt")), ENOENT);
        QCOMPARE(f.snapshot(), after);
    }

    void samePathSucceedsWithoutRenaming() {
        Folder f;
        FakeSystem fake;
        f.add("a.txt");
        const Snapshot before = f.snapshot();
        // When the source and the target are the same path, the call returns 0 without any
        // renameat2, link, rename or unlink call counted by the fake.
        QCOMPARE(test::renameNoReplace(f.pathOf("a.txt"), f.pathOf("a.txt"), fake), 0);
        QCOMPARE(fake.renameat2Calls + fake.linkCalls + fake.renameCalls + fake.unlinkCalls, 0);
        QCOMPARE(f.snapshot(), before);
        // A file that is gone is a failure, as a plain rename would report it.
        QCOMPARE(test::renameNoReplace(f.pathOf("gone"), f.pathOf("gone"), fake), ENOENT);
    }

    // Each way the rename can go, on a real folder: the syscall the fake makes
    // fail, whether the target exists, and what must come out.
    void fallbacks_data() {
        // Each error column is the errno that the fake returns for that call. A value of 0 lets
        // the real call through.
        QTest::addColumn<int>("renameat2Error");
        QTest::addColumn<int>("linkError");
        QTest::addColumn<int>("unlinkError");
        QTest::addColumn<int>("openError");  // creating the placeholder
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("plainRenames");

        QTest::newRow("renameat2") << 0 << 0 << 0 << 0 << false << 0 << true << 0;
        QTest::newRow("renameat2, target there") << 0 << 0 << 0 << 0 << true << EEXIST << false << 0;
        QTest::newRow("renameat2 refused otherwise") << EACCES << 0 << 0 << 0 << false << EACCES << false << 0;
        // EXDEV from renameat2 is returned as it is; no fallback through link or plain rename is
        // tried.
        QTest::newRow("cross-device is no fallback") << EXDEV << 0 << 0 << 0 << false << EXDEV << false << 0;
        // EINVAL, ENOSYS and EOPNOTSUPP from renameat2 are taken as a refused flag and lead to the
        // hard-link path. That path links the new name and then removes the old one; an existing
        // target stops it with EEXIST.
        for (int flagError : {EINVAL, ENOSYS, EOPNOTSUPP}) {
            const QByteArray e = QByteArray::number(flagError);
            QTest::newRow("flag refused " + e + ", link") << flagError << 0 << 0 << 0 << false << 0 << true << 0;
            QTest::newRow("flag refused " + e + ", link, target there")
                << flagError << 0 << 0 << 0 << true << EEXIST << false << 0;
        }
        // The link succeeds but the old name cannot be unlinked. EBUSY is returned, and the folder
        // must equal its first snapshot, so the new link has been removed again.
        QTest::newRow("link works, old name cannot go") << EINVAL << 0 << EBUSY << 0 << false << EBUSY << false << 0;
        QTest::newRow("link denied") << EINVAL << EACCES << 0 << 0 << false << EACCES << false << 0;
        // These link errors mean no hard links. A placeholder is then created at the target and
        // one plain rename moves the file over it; an existing target blocks the placeholder, so
        // no rename is made.
        for (int linkError : {EPERM, EXDEV, EOPNOTSUPP, EMLINK}) {
            const QByteArray e = QByteArray::number(linkError);
            QTest::newRow("no hard links " + e + ", rename onto a placeholder")
                << EINVAL << linkError << 0 << 0 << false << 0 << true << 1;
            QTest::newRow("no hard links " + e + ", target there")
                << EINVAL << linkError << 0 << 0 << true << EEXIST << false << 0;
        }
        // The error from creating the placeholder is returned, and no plain rename follows.
        QTest::newRow("no hard links, no placeholder can be made")
            << EINVAL << EPERM << 0 << EACCES << false << EACCES << false << 0;
        QTest::newRow("no hard links, file system creates no files")
            << EINVAL << EPERM << 0 << EPERM << false << EPERM << false << 0;
    }

    // Each row is applied to the fake and the rename is run. The test then checks the result, the
    // number of plain renames, and that contents are unchanged: either old.txt moved to new.txt,
    // or the folder is exactly as before.
    void fallbacks() {
        QFETCH(int, renameat2Error);
        QFETCH(int, linkError);
        QFETCH(int, unlinkError);
        QFETCH(int, openError);
        QFETCH(bool, targetExists);
        QFETCH(int, result);
        QFETCH(bool, moved);
        QFETCH(int, plainRenames);

        Folder f;
        f.add("old.txt");
        if (targetExists) f.add("new.txt");
        const Snapshot before = f.snapshot();
        FakeSystem fake;
        fake.renameat2Error = renameat2Error;
        fake.linkError = linkError;
        fake.unlinkError = unlinkError;
        fake.openError = openError;

        QCOMPARE(test::renameNoReplace(f.pathOf("old.txt"), f.pathOf("new.txt"), fake), result);
        QCOMPARE(fake.renameCalls, plainRenames);

        const Snapshot after = f.snapshot();
        QVERIFY(sameContents(before, after));
        if (moved) {
            QCOMPARE(after.keys(), QList<QByteArray>{"new.txt"});
            QCOMPARE(after.value("new.txt"), before.value("old.txt"));
        } else {
            QCOMPARE(after, before);
        }
    }

    // Without the flag and without hard links, another program creates the
    // new name (as careful creators do, with O_CREAT|O_EXCL) just before
    // our plain rename, or meddles with the placeholder after a failed one.
    // Its file must never be replaced or removed.
    void lastResortLeavesOthersFilesAlone_data() {
        QTest::addColumn<QByteArray>("intruder");  // what the other program does before the rename
        QTest::addColumn<int>("renameError");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("after");  // "name=content", sorted
        QTest::addColumn<bool>("intruderCreated");

        // The exclusive create fails because the placeholder already holds the name. So nothing of
        // theirs exists (created is false), and our rename lands on our own placeholder.
        QTest::newRow("creates the new name") << QByteArray("create") << 0 << 0 << QStringList{"new.txt=old"} << false;
        // After a failed plain rename, the placeholder is removed and only old.txt remains.
        QTest::newRow("rename fails: the placeholder goes")
            << QByteArray() << EIO << EIO << QStringList{"old.txt=old"} << false;
        // The intruder unlinked the placeholder and wrote its own new.txt. After the failed
        // rename, that file stays with its content.
        QTest::newRow("rename fails after the placeholder was replaced: theirs stays")
            << QByteArray("replace") << EIO << EIO << QStringList{"new.txt=theirs", "old.txt=old"} << true;
        // The placeholder was written to before the rename failed. It is left in place with the
        // intruder's content.
        QTest::newRow("rename fails after the placeholder was written to: it stays")
            << QByteArray("write") << EIO << EIO << QStringList{"new.txt=theirs", "old.txt=old"} << true;
    }

    void lastResortLeavesOthersFilesAlone() {
        QFETCH(QByteArray, intruder);
        QFETCH(int, renameError);
        QFETCH(int, result);
        QFETCH(QStringList, after);
        QFETCH(bool, intruderCreated);

        Folder f;
        f.write("old.txt", "old");
        FakeSystem fake;
        // A refused renameat2 flag and EPERM from link force the placeholder path on every row.
        fake.renameat2Error = EINVAL;
        fake.linkError = EPERM;
        fake.renameError = renameError;
        bool created = false;
        // The hook runs just before the plain rename and is given the target path, so the intruder
        // acts in the gap between the placeholder and the rename.
        fake.beforeRename = [&](const QByteArray& to) {
            if (intruder == "create") {
                const int fd = ::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                created = fd >= 0;
                if (fd >= 0) {
                    QCOMPARE(::write(fd, "theirs", 6), ssize_t(6));
                    ::close(fd);
                }
            } else if (intruder == "replace") {
                created = ::unlink(to.constData()) == 0;
                f.write("new.txt", "theirs");
            } else if (intruder == "write") {
                f.write("new.txt", "theirs");
                created = true;
            }
        };

        QCOMPARE(test::renameNoReplace(f.pathOf("old.txt"), f.pathOf("new.txt"), fake), result);
        QCOMPARE(fake.renameCalls, 1);
        QStringList found;
        const Snapshot now = f.snapshot();
        for (auto i = now.cbegin(); i != now.cend(); ++i) found << QString::fromUtf8(i.key() + '=' + i.value());
        // What the other program made is still there.
        if (created) QVERIFY2(now.values().contains("theirs"), qPrintable(found.join(' ')));
        // This pins down which intruder action actually took effect, so the check above cannot
        // pass by skipping it.
        QCOMPARE(created, intruderCreated);
        QCOMPARE(found, after);
    }

    // A folder that ignores letter case, played by the fake: "a.txt" to
    // "A.txt" is refused as taken (the file itself holds the name) and goes
    // through a temporary name; every way it can go, and what is left.
    void letterCaseOnly_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QByteArray>("hardLink");  // a second name of the first file
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("renameat2Error");  // every call
        QTest::addColumn<int>("linkError");
        QTest::addColumn<CallErrors>("renameat2ErrorAt");  // single calls
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("after");      // "name=name it had", sorted
        QTest::addColumn<bool>("inodePerSpelling");  // each spelling of a name is numbered anew (exfat-fuse)

        const QList<QByteArray> one{"a.txt"};
        const CallErrors none;
        // A rename that only changes letter case succeeds. "A.txt=a.txt" means that A.txt holds
        // the content a.txt had.
        QTest::newRow("a.txt to A.txt") << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << 0 << 0
                                        << none << 0 << QStringList{"A.txt=a.txt"} << false;
        QTest::newRow("camera file lower-cased")
            << QList<QByteArray>{"IMG_0001.JPG", "IMG_0002.JPG"} << QByteArray() << QByteArray("IMG_0001.JPG")
            << QByteArray("img_0001.jpg") << 0 << 0 << none << 0
            << QStringList{"IMG_0002.JPG=IMG_0002.JPG", "img_0001.jpg=IMG_0001.JPG"} << false;
        // With case ignored, B.txt is taken by a different file, b.txt. The call returns EEXIST
        // and both files keep their names.
        QTest::newRow("another file holds the name but for case")
            << QList<QByteArray>{"x.txt", "b.txt"} << QByteArray() << QByteArray("x.txt") << QByteArray("B.txt") << 0
            << 0 << none << EEXIST << QStringList{"b.txt=b.txt", "x.txt=x.txt"} << false;
        // When a.txt has a second hard link, the case-only rename is refused with EEXIST and both
        // names stay.
        QTest::newRow("a file with a second hard link is two entries")
            << one << QByteArray("other.txt") << QByteArray("a.txt") << QByteArray("A.txt") << 0 << 0 << none << EEXIST
            << QStringList{"a.txt=a.txt", "other.txt=a.txt"} << false;
        // Call 1 is the refused rename, 2 the move to the temporary name, 3
        // the move to the new name, 4 the move back.
        QTest::newRow("first step refused")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << 0 << 0 << CallErrors{{2, EACCES}}
            << EACCES << QStringList{"a.txt=a.txt"} << false;
        // The move from the temporary name to A.txt fails. The file is moved back to a.txt, and
        // EIO is returned.
        QTest::newRow("second step fails: back to the old name")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << 0 << 0 << CallErrors{{3, EIO}}
            << EIO << QStringList{"a.txt=a.txt"} << false;
        // When the first temporary name is taken, another one is tried and the rename completes.
        QTest::newRow("temporary name taken: another one")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << 0 << 0 << CallErrors{{2, EEXIST}}
            << 0 << QStringList{"A.txt=a.txt"} << false;
        // With renameat2 refused on every call, the case-only rename still completes through hard
        // links.
        QTest::newRow("flag refused: through hard links")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << EINVAL << 0 << none << 0
            << QStringList{"A.txt=a.txt"} << false;
        QTest::newRow("flag refused, no hard links: renames onto placeholders")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << EINVAL << EPERM << none << 0
            << QStringList{"A.txt=a.txt"} << false;
        // As exfat-fuse does: without the flag and hard links, the placeholder
        // for A.txt is refused as taken, and the stat of A.txt gives another
        // number than that of a.txt. The folder lists a.txt alone.
        QTest::newRow("numbered anew for each spelling")
            << one << QByteArray() << QByteArray("a.txt") << QByteArray("A.txt") << EINVAL << EPERM << none << 0
            << QStringList{"A.txt=a.txt"} << true;
        // Even with inode numbers that differ for each spelling, a name held by another file is
        // still reported with EEXIST.
        QTest::newRow("numbered anew, another file holds the name but for case")
            << QList<QByteArray>{"x.txt", "b.txt"} << QByteArray() << QByteArray("x.txt") << QByteArray("B.txt")
            << EINVAL << EPERM << none << EEXIST << QStringList{"b.txt=b.txt", "x.txt=x.txt"} << true;
    }

    void letterCaseOnly() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QByteArray, hardLink);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, renameat2Error);
        QFETCH(int, linkError);
        QFETCH(CallErrors, renameat2ErrorAt);
        QFETCH(int, result);
        QFETCH(QStringList, after);
        QFETCH(bool, inodePerSpelling);

        Folder f;
        for (const QByteArray& name : files) f.add(name);
        // The row's second name is made as a real hard link to the first file.
        if (!hardLink.isEmpty()) QCOMPARE(link(f.pathOf(files[0]).constData(), f.pathOf(hardLink).constData()), 0);
        FakeSystem fake;
        // The fake treats names that differ only in letter case as the same entry.
        fake.ignoreCase = true;
        fake.renameat2Error = renameat2Error;
        fake.linkError = linkError;
        fake.renameat2ErrorAt = renameat2ErrorAt;
        // Each stat reports an inode number hashed from the path, so a.txt and A.txt look like
        // different files.
        if (inodePerSpelling)
            fake.adjustStat = [](const QByteArray& path, struct stat* info) { info->st_ino = ino_t(qHash(path)); };

        QCOMPARE(test::renameNoReplace(f.pathOf(from), f.pathOf(to), fake), result);
        QStringList found;
        const Snapshot now = f.snapshot();
        for (auto i = now.cbegin(); i != now.cend(); ++i)
            found << QString::fromUtf8(i.key() + '=' + i.value().mid(int(strlen("content of "))));
        QCOMPARE(found, after);
    }

    // A folder whose file system refused the flag, or hard links, is not
    // asked again for the next files of the batch; one known to refuse them
    // is never asked. Every file is renamed all the same, nothing replaced.
    void refusedCallsAreNotRepeated_data() {
        QTest::addColumn<int>("linkError");
        QTest::addColumn<RenameAbilities>("known");
        QTest::addColumn<int>("renameat2Calls");
        QTest::addColumn<int>("linkCalls");
        QTest::addColumn<int>("plainRenames");
        // Five renames, then one onto a taken name.
        QTest::newRow("no flag: hard links") << 0 << RenameAbilities{} << 1 << 6 << 0;
        // After the first EPERM from link, neither call is asked again. The five renames use
        // placeholders, and the sixth stops at the placeholder of the taken name.
        QTest::newRow("no flag, no hard links: placeholders") << EPERM << RenameAbilities{} << 1 << 1 << 5;
        // Abilities already known as {false, false} mean neither renameat2 nor link is ever
        // called.
        QTest::newRow("known from the type") << EPERM << RenameAbilities{false, false} << 0 << 0 << 5;
        // EMLINK concerns one file only, so link is still tried on every call, and each of the
        // five renames falls back to a placeholder.
        QTest::newRow("a file at its most links tells nothing of the others")
            << EMLINK << RenameAbilities{} << 1 << 6 << 5;
    }
    void refusedCallsAreNotRepeated() {
        QFETCH(int, linkError);
        QFETCH(RenameAbilities, known);
        QFETCH(int, renameat2Calls);
        QFETCH(int, linkCalls);
        QFETCH(int, plainRenames);
        Folder f;
        for (int i = 0; i < 5; ++i) f.add("f" + QByteArray::number(i));
        f.add("taken");
        const Snapshot before = f.snapshot();
        FakeSystem fake;
        fake.renameat2Error = EINVAL;
        fake.linkError = linkError;
        // The same RenameAbilities value is passed to every call, so what one call learns carries
        // over to the next calls of the batch.
        RenameAbilities folder = known;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(renameNoReplace(AT_FDCWD, FileName(f.pathOf("f" + QByteArray::number(i))),
                                     FileName(f.pathOf("g" + QByteArray::number(i))), fake, folder),
                     0);
        QCOMPARE(renameNoReplace(AT_FDCWD, FileName(f.pathOf("g0")), FileName(f.pathOf("taken")), fake, folder),
                 EEXIST);
        QCOMPARE(fake.renameat2Calls, renameat2Calls);
        QCOMPARE(fake.linkCalls, linkCalls);
        QCOMPARE(fake.renameCalls, plainRenames);
        QVERIFY(sameContents(before, f.snapshot()));
        QCOMPARE(f.snapshot().value("taken"), QByteArray("content of taken"));
    }

    // In a sticky folder (like /tmp) the kernel lets only root and the owners
    // of folder or file rename. The hard-link fallback must ask before it
    // links: afterwards neither name could be dropped. The fake reports the
    // owners and the sticky bit.
    void stickyFolderBeforeLinking_data() {
        QTest::addColumn<uid_t>("caller");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<uid_t>("folderOwner");
        QTest::addColumn<uid_t>("fileOwner");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("links");

        // In a sticky folder, a caller who owns neither the folder nor the file gets EPERM before
        // any link is made.
        QTest::newRow("someone else's file") << uid_t(1000) << true << uid_t(0) << uid_t(1001) << EPERM << 0;
        QTest::newRow("our own file") << uid_t(1000) << true << uid_t(0) << uid_t(1000) << 0 << 1;
        QTest::newRow("our own folder") << uid_t(1000) << true << uid_t(1000) << uid_t(1001) << 0 << 1;
        QTest::newRow("root") << uid_t(0) << true << uid_t(5) << uid_t(6) << 0 << 1;
        QTest::newRow("not sticky") << uid_t(1000) << false << uid_t(0) << uid_t(1001) << 0 << 1;
    }

    void stickyFolderBeforeLinking() {
        QFETCH(uid_t, caller);
        QFETCH(bool, sticky);
        QFETCH(uid_t, folderOwner);
        QFETCH(uid_t, fileOwner);
        QFETCH(int, result);
        QFETCH(int, links);

        Folder f;
        f.add("old.txt");
        const Snapshot before = f.snapshot();
        FakeSystem fake;
        fake.renameat2Error = EINVAL;
        fake.euid = caller;
        const QByteArray folder = f.pathOf(""), file = f.pathOf("old.txt");
        // Only the folder and the file get adjusted owners. The folder's sticky bit is set or
        // cleared to match the row.
        fake.adjustStat = [=](const QByteArray& path, struct stat* info) {
            if (path == folder) {
                info->st_uid = folderOwner;
                info->st_mode = sticky ? (info->st_mode | S_ISVTX) : (info->st_mode & ~S_ISVTX);
            } else if (path == file) {
                info->st_uid = fileOwner;
            }
        };

        QCOMPARE(test::renameNoReplace(file, f.pathOf("new.txt"), fake), result);
        // The link count shows that the owner check happens before linking, not after.
        QCOMPARE(fake.linkCalls, links);
        QCOMPARE(fake.renameCalls, 0);
        const Snapshot after = f.snapshot();
        QVERIFY(sameContents(before, after));
        // On failure the names are exactly as before; on success only new.txt is left.
        QCOMPARE(after.keys(), result ? before.keys() : QList<QByteArray>{"new.txt"});
    }

    // A folder the user may not write to. Root writes anywhere, so as root
    // the rename runs in a child process that has given up root.
    void readOnlyFolder() {
        Folder f;
        f.folder("ro");
        f.file("ro/a.txt");
        const QByteArray ro = f.pathOf("ro/");
        // Mode 0555 takes write permission away from ro, so the rename inside it must fail with
        // EACCES.
        QVERIFY(chmod(ro.constData(), 0555) == 0);
        QVERIFY(chmod(f.path().constData(), 0755) == 0);

        int error = -1;
        if (geteuid() != 0) {
            error = test::renameNoReplace(ro + "a.txt", ro + "b.txt");
        } else {
            // As root, a child process drops to uid and gid 65534 and reports the errno as its
            // exit code. Exit code 255 marks a failure to drop root, and the parent rejects it.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
                _exit(test::renameNoReplace(ro + "a.txt", ro + "b.txt"));
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) != 255);
            error = WEXITSTATUS(status);
        }
        QCOMPARE(error, EACCES);
        QVERIFY(f.holds("ro/a.txt"));
        QVERIFY(!f.holds("ro/b.txt"));
        // Write permission is restored so that the folder can be removed afterwards.
        chmod(ro.constData(), 0755);
    }

    void nameCheck_data() {
        QTest::addColumn<Text>("name");
        QTest::addColumn<std::optional<NameProblem>>("problem");
        QTest::addColumn<QByteArray>("utf8");
        const auto ok = std::optional<NameProblem>();
        QTest::newRow("plain") << Text("a.txt") << ok << QByteArray("a.txt");
        QTest::newRow("chinese") << gb("中文.txt") << ok << QByteArray("中文.txt");
        QTest::newRow("outside the BMP") << gb("😀") << ok << QByteArray("😀");
        QTest::newRow("dot file") << Text(".txt") << ok << QByteArray(".txt");
        QTest::newRow("three dots") << Text("...") << ok << QByteArray("...");
        QTest::newRow("255 bytes") << Text(255, 'a') << ok << QByteArray(255, 'a');
        // 85 characters of 3 UTF-8 bytes: 170 bytes here, 255 on disk.
        QTest::newRow("85 chinese") << gb(QByteArray("中").repeated(85)) << ok << QByteArray("中").repeated(85);
        // The empty name, "." and ".." are refused on their own, before any length or encoding
        // check.
        QTest::newRow("empty") << Text() << std::optional(NameProblem::Empty) << QByteArray();
        QTest::newRow("dot") << Text(".") << std::optional(NameProblem::DotName) << QByteArray();
        QTest::newRow("dot dot") << Text("..") << std::optional(NameProblem::DotName) << QByteArray();
        QTest::newRow("slash") << Text("a/b.txt") << std::optional(NameProblem::HasSlash) << QByteArray();
        // "../x" is reported as HasSlash, not DotName, because it is more than a dot name.
        QTest::newRow("parent") << Text("../x") << std::optional(NameProblem::HasSlash) << QByteArray();
        // The length is given explicitly so that the NUL byte stays inside the Text.
        QTest::newRow("nul") << Text("a\0b", 3) << std::optional(NameProblem::HasNul) << QByteArray();
        // Longer names are for the folder's file system to judge (FileSystemRules):
        // FAT, exFAT and NTFS take 255 characters.
        QTest::newRow("255 chinese") << gb(QByteArray("中").repeated(255)) << ok << QByteArray("中").repeated(255);
        // In UTF-8, the 255 Chinese accepted above make 765 bytes, while these two refused rows
        // make 766 and 768 bytes.
        QTest::newRow("766 bytes") << Text(766, 'a') << std::optional(NameProblem::TooLong) << QByteArray();
        QTest::newRow("256 chinese: 512 bytes here, 768 on disk")
            << gb(QByteArray("中").repeated(256)) << std::optional(NameProblem::TooLong) << QByteArray();
        // A lead byte at the very end, and a lead byte followed by a space, cannot be converted.
        QTest::newRow("lone lead byte") << Text("a\x81") << std::optional(NameProblem::NotConvertible) << QByteArray();
        QTest::newRow("invalid pair") << Text("\x81\x20") << std::optional(NameProblem::NotConvertible) << QByteArray();
    }

    // checkFileName and newNameProblem must report the same problem. The UTF-8 name is compared
    // too, and it is empty on every refused row.
    void nameCheck() {
        QFETCH(Text, name);
        QFETCH(std::optional<NameProblem>, problem);
        QFETCH(QByteArray, utf8);
        const NameCheck check = checkFileName(name);
        QCOMPARE(check.problem, problem);
        QCOMPARE(newNameProblem(name), problem);
        QCOMPARE(check.fileName.bytes().toByteArray(), utf8);
    }
};

QTEST_GUILESS_MAIN(TestRename)
#include "test_rename.moc"
