// The forecast of which rows would fail to apply, on real temporary folders,
// and its agreement with what applying then does.
#include <sys/wait.h>
#include <QRandomGenerator>
#include <QtTest>
#include <thread>

#include "Forecasts.h"
#include "ListCells.h"
#include "RecordingUi.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "apply/FileSystemRules.h"
#include "apply/FolderScan.h"
#include "apply/ForecastCache.h"
#include "apply/ForecastWorker.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

namespace kelmora {
// How a forecast shows in a failed comparison.
char* toString(const std::optional<ApplyProblem>& problem) {
    static const char* names[] = {
        "DuplicateTarget",      "TargetExists",        "InvalidName",     "SourceMissing",   "FolderReadOnly",
        "OthersFile",           "NoNewName",           "FolderChanged",   "Refused",         "RefusedBackslash",
        "RefusedColon",         "RefusedStar",         "RefusedQuestion", "RefusedQuote",    "RefusedLess",
        "RefusedGreater",       "RefusedBar",          "RefusedControl",  "RefusedNonAscii", "RefusedTrailingDot",
        "RefusedTrailingSpace", "RefusedReservedName", "TooLongBytes",    "TooLongUnits",    "TargetExistsAnyCase"};
    static_assert(std::size(names) == size_t(ApplyProblem::TargetExistsAnyCase) + 1);
    return qstrdup(problem ? names[int(*problem)] : "ok");
}
}  // namespace kelmora

namespace {

using Problems = QList<std::optional<ApplyProblem>>;

Problems forecast(const FileListModel& list, FolderStates folders) {
    const auto out = test::forecastApply(list, std::move(folders));
    return Problems(out.begin(), out.end());
}

Problems forecast(const FileListModel& list) {
    ForecastCache fresh;
    return forecast(list, test::readFolders(fresh, list, false));
}

// Appends a checked row for a file of a folder, with its new base name.
void addRow(FileListModel& list, const QByteArray& folder, const QByteArray& name, const QString& newName) {
    RowStore rows;
    rows.emplace_back() = loadedRow(folder, name);
    rows[0].setCell(ColNewName, fromUnicode(newName));
    list.appendRows(std::move(rows));
}

// The marks of rows "file>new base name" in one folder whose state is given.
Problems forecastOneFolder(const FolderState& state, const QStringList& rows) {
    FolderStates folders;
    folders.byText.insert(*fromFileName("/nowhere/"), 0);
    folders.states.push_back(state);
    FileListModel list;
    for (const QString& row : rows) addRow(list, "/nowhere/", row.section('>', 0, 0).toUtf8(), row.section('>', 1));
    return forecast(list, std::move(folders));
}

// One letter per applied row: 'x' when marked as failing, '-' when not.
QByteArray marks(const FileListModel& list) {
    QByteArray out;
    for (int r = 0; r < list.count(); ++r)
        if (takesPartInApply(list.row(r))) out += list.row(r).applyProblem ? 'x' : '-';
    return out;
}

// Applies the new names; one letter per applied row: 'x' failed, '-' succeeded.
QByteArray applied(FileListModel& list) {
    QList<int> rows;
    for (int r = 0; r < list.count(); ++r)
        if (takesPartInApply(list.row(r))) rows << r;
    RecordingUi ui;
    ApplyNewNames(list, ui);
    QByteArray out;
    for (int r : rows) out += test::cell(list, r, ColStatus) == lit("失败") ? 'x' : '-';
    return out;
}

// Runs work as an ordinary user, whose permissions the kernel checks: as
// ourselves when we are not root, otherwise in a child process that has
// become nobody. Gives what work returned; nothing when no ordinary user
// could be had.
std::optional<QByteArray> asOrdinaryUser(const std::function<QByteArray()>& work) {
    if (geteuid() != 0) return work();
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(out[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        const QByteArray result = work();
        const bool written = write(out[1], result.constData(), size_t(result.size())) == result.size();
        _exit(written ? 0 : 254);
    }
    close(out[1]);
    QByteArray result;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 255) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QByteArray("the child process failed");
    return result;
}

// Creates an empty file.

constexpr auto ok = std::nullopt;

}  // namespace

class TestApplyForecast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachKindOfFailure_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QStringList>("newNames");
        QTest::addColumn<Problems>("expected");
        QTest::newRow("plain renames succeed")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"x", "y"} << Problems{ok, ok};
        QTest::newRow("swap: both fail") << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"b", "a"}
                                         << Problems{ApplyProblem::TargetExists, ApplyProblem::TargetExists};
        QTest::newRow("chain in the order that frees each target first")
            << QList<QByteArray>{"b.txt", "a.txt"} << QStringList{"c", "b"} << Problems{ok, ok};
        QTest::newRow("chain whose target is freed only later")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"b", "c"} << Problems{ApplyProblem::TargetExists, ok};
        QTest::newRow("duplicate pair: the first wins")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"same", "same"}
            << Problems{ok, ApplyProblem::DuplicateTarget};
        QTest::newRow("target held by a file outside the list")
            << QList<QByteArray>{"a.txt", "taken.txt"} << QStringList{"taken", ""}
            << Problems{ApplyProblem::TargetExists, ApplyProblem::NoNewName};
        // 300 bytes is too long for the temporary folder's file system, not
        // for every one (FAT, exFAT and NTFS count 255 UTF-16 units).
        QTest::newRow("invalid names") << QList<QByteArray>{"a.txt", "b.txt", "c.txt"}
                                       << QStringList{"x/y", QString(300, 'n'), "."}
                                       << Problems{ApplyProblem::InvalidName, ApplyProblem::TooLongBytes, ok};
        QTest::newRow("own name is no conflict") << QList<QByteArray>{"a.txt"} << QStringList{"a"} << Problems{ok};
        QTest::newRow("no preview: not renamed, counted as failed")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"", "a"}
            << Problems{ApplyProblem::NoNewName, ApplyProblem::TargetExists};
    }
    void eachKindOfFailure() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QStringList, newNames);
        QFETCH(Problems, expected);
        Folder f;
        for (const auto& n : files) f.add(n);
        FileListModel list;
        loadRows(list, f, files);
        preview(list, newNames);
        // "." + ".txt" is the valid name "..txt": only "." alone is refused.
        QCOMPARE(forecast(list), expected);
    }

    void fileGoneBehindOurBack() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt"}, {"b"});
        QVERIFY(QFile::remove(QFile::decodeName(f.pathOf("a.txt"))));
        QCOMPARE(forecast(list), Problems{ApplyProblem::SourceMissing});
    }

    void uncheckingTheEarlierRowClearsTheConflict() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"same", "same"});
        QCOMPARE(test::markApplyProblems(list), 1);
        QVERIFY(!list.row(0).applyProblem);
        QCOMPARE(list.row(1).applyProblem, std::optional(ApplyProblem::DuplicateTarget));
        QVERIFY(list.data(list.index(1, ColNewName), FileListModel::ApplyProblemRole).toBool());
        QCOMPARE(list.data(list.index(1, ColNewName), Qt::ToolTipRole).toString(),
                 toUnicode(applyProblemText(ApplyProblem::DuplicateTarget)));

        list.setChecked(0, false);
        QCOMPARE(test::markApplyProblems(list), 0);
        QVERIFY(!list.row(1).applyProblem);
        QVERIFY(!list.data(list.index(1, ColNewName), FileListModel::ApplyProblemRole).toBool());
    }

    // Folder texts as the rows hold them: two texts that lead to one folder
    // are one folder, and a folder without its closing '/' is no folder.
    // Applying agrees with every mark.
    void folderTexts_data() {
        QTest::addColumn<QList<QByteArray>>("folders");  // per row, inside the test folder
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QStringList>("newNames");
        QTest::addColumn<Problems>("expected");
        QTest::addColumn<int>("foldersRead");
        QTest::newRow("one folder through a link and by its name")
            << QList<QByteArray>{"ln/", "d/"} << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"c", "c"}
            << Problems{ok, ApplyProblem::DuplicateTarget} << 1;
        QTest::newRow("one folder spelt two ways")
            << QList<QByteArray>{"d/./", "d/"} << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"c", "c"}
            << Problems{ok, ApplyProblem::DuplicateTarget} << 1;
        QTest::newRow("through the link, a file the row before moved away")
            << QList<QByteArray>{"d/", "ln/"} << QList<QByteArray>{"a.txt", "a.txt"} << QStringList{"x", "y"}
            << Problems{ok, ApplyProblem::SourceMissing} << 1;
        QTest::newRow("folder without its closing slash")
            << QList<QByteArray>{"d", "d/"} << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"x", "y"}
            << Problems{ApplyProblem::SourceMissing, ok} << 1;
    }
    void folderTexts() {
        QFETCH(QList<QByteArray>, folders);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QStringList, newNames);
        QFETCH(Problems, expected);
        QFETCH(int, foldersRead);
        Folder f;
        f.folder("d");
        f.file("d/a.txt");
        f.file("d/b.txt");
        QCOMPARE(symlink("d", f.pathOf("ln").constData()), 0);
        FileListModel list;
        for (int i = 0; i < folders.size(); ++i) addRow(list, f.pathOf(folders[i]), names[i], newNames[i]);

        ForecastCache cache;
        QCOMPARE(forecast(list, test::readFolders(cache, list, false)), expected);
        QCOMPARE(cache.reads(), foldersRead);
        test::markApplyProblems(list);
        const QByteArray marked = marks(list);
        QCOMPARE(applied(list), marked);
    }

    // The walk over given folder states: folders that ignore letter case,
    // files with more hard links, someone else's files in a sticky folder.
    void caseAndOwnership_data() {
        QTest::addColumn<bool>("ignoresCase");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QList<QByteArray>>("othersFiles");
        QTest::addColumn<QList<QByteArray>>("multiLinked");
        QTest::addColumn<QStringList>("rows");  // "file>new base name"
        QTest::addColumn<Problems>("expected");
        const QList<QByteArray> none;
        QTest::newRow("x to B where b.txt is, case ignored")
            << true << QList<QByteArray>{"x.txt", "b.txt"} << none << none << QStringList{"x.txt>B"}
            << Problems{ApplyProblem::TargetExistsAnyCase};
        QTest::newRow("x to B where b.txt is, case kept")
            << false << QList<QByteArray>{"x.txt", "b.txt"} << none << none << QStringList{"x.txt>B"} << Problems{ok};
        QTest::newRow("a to A: the file's own name")
            << true << QList<QByteArray>{"a.txt"} << none << none << QStringList{"a.txt>A"} << Problems{ok};
        QTest::newRow("a to A, the file has a second hard link")
            << true << QList<QByteArray>{"a.txt"} << none << QList<QByteArray>{"a.txt"} << QStringList{"a.txt>A"}
            << Problems{ApplyProblem::TargetExists};
        QTest::newRow("a row spelt in another case finds its file, case ignored")
            << true << QList<QByteArray>{"a.txt"} << none << none << QStringList{"A.TXT>z"} << Problems{ok};
        QTest::newRow("a row spelt in another case, case kept")
            << false << QList<QByteArray>{"a.txt"} << none << none << QStringList{"A.TXT>z"}
            << Problems{ApplyProblem::SourceMissing};
        QTest::newRow("letters beyond ASCII fold too")
            << true << QList<QByteArray>{"x.txt", "é.txt"} << none << none << QStringList{"x.txt>É"}
            << Problems{ApplyProblem::TargetExistsAnyCase};
        QTest::newRow("two new names that differ in case only")
            << true << QList<QByteArray>{"a.txt", "b.txt"} << none << none << QStringList{"a.txt>N", "b.txt>n"}
            << Problems{ok, ApplyProblem::DuplicateTarget};
        QTest::newRow("after a to A, b cannot take a")
            << true << QList<QByteArray>{"a.txt", "b.txt"} << none << none << QStringList{"a.txt>A", "b.txt>a"}
            << Problems{ok, ApplyProblem::DuplicateTarget};
        QTest::newRow("someone else's file in a sticky folder")
            << false << QList<QByteArray>{"a.txt", "b.txt"} << QList<QByteArray>{"b.txt"} << none
            << QStringList{"a.txt>x", "b.txt>y", "b.txt>b"} << Problems{ok, ApplyProblem::OthersFile, ok};
    }
    void caseAndOwnership() {
        QFETCH(bool, ignoresCase);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QList<QByteArray>, othersFiles);
        QFETCH(QList<QByteArray>, multiLinked);
        QFETCH(QStringList, rows);
        QFETCH(Problems, expected);
        FolderState state;
        state.ignoresCase = ignoresCase;
        for (const QByteArray& name : files) state.addName(name);
        for (const QByteArray& name : othersFiles) state.othersFiles.insert(nameKey(name, ignoresCase));
        for (const QByteArray& name : multiLinked) state.multiLinked.insert(nameKey(name, ignoresCase));
        QCOMPARE(forecastOneFolder(state, rows), expected);
    }

    // What a folder's file system refuses, as its type tells: the rows of
    // one folder, walked with the rules of each kind.
    void fileSystemRules_data() {
        QTest::addColumn<QByteArray>("mountType");  // of a FUSE mount, or "ext4"
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QStringList>("rows");  // "file>new base name", in a folder holding every file
        QTest::addColumn<Problems>("expected");
        const QByteArray exfat = "fuseblk.exfat", ntfs = "fuse.ntfs-3g", fat = "fuse.fusefat", ext4 = "ext4";
        const QString hanzi100 = QString("长").repeated(100), hanzi255 = QString("长").repeated(251);
        QTest::newRow("exFAT: each refused character")
            << exfat << QByteArray() << QStringList{"a.txt>a:b", "b.txt>b?", "c.txt>*c",   "d.txt>\"d",  "e.txt><e",
                                                    "f.txt>f>",  "g.txt>g|", "h.txt>h\\h", "i.txt>i\x01"}
            << Problems{ApplyProblem::RefusedColon, ApplyProblem::RefusedQuestion,  ApplyProblem::RefusedStar,
                        ApplyProblem::RefusedQuote, ApplyProblem::RefusedLess,      ApplyProblem::RefusedGreater,
                        ApplyProblem::RefusedBar,   ApplyProblem::RefusedBackslash, ApplyProblem::RefusedControl};
        QTest::newRow("exFAT: trailing dot and space, reserved names, DEL taken")
            << exfat << QByteArray() << QStringList{"a>a.", "b>b ", "c>CON", "d.txt>d\x7f"} << Problems{ok, ok, ok, ok};
        QTest::newRow("exFAT: case only, case collision")
            << exfat << QByteArray() << QStringList{"a.txt>A", "b.txt>C", "c.txt>Ç"}
            << Problems{ok, ApplyProblem::TargetExistsAnyCase, ok};
        QTest::newRow("exFAT: 255 UTF-16 units, not bytes")
            << exfat << QByteArray()
            << QStringList{"a.txt>" + hanzi255, "b.txt>" + hanzi255 + "x", "c.txt>" + QString("😀").repeated(126) + "x"}
            << Problems{ok, ApplyProblem::TooLongUnits, ApplyProblem::TooLongUnits};
        QTest::newRow("ext4: 255 bytes") << ext4 << QByteArray()
                                         << QStringList{"a.txt>" + QString("长").repeated(83), "b.txt>" + hanzi100,
                                                        "c.txt>a:b"}
                                         << Problems{ok, ApplyProblem::TooLongBytes, ok};
        QTest::newRow("NTFS, POSIX names: characters and case taken, long names")
            << ntfs << QByteArray() << QStringList{"a.txt>a:b", "b.txt>C", "c.txt>" + hanzi100, "d.txt>CON"}
            << Problems{ok, ok, ok, ok};
        QTest::newRow("NTFS with Windows' names")
            << ntfs << QByteArray("rw,windows_names")
            << QStringList{"a.txt>a:b", "b>b.", "c>c ", "d.txt>con", "e.txt>LPT1.x", "f.txt>CONIN$"}
            << Problems{ApplyProblem::RefusedColon,         ApplyProblem::RefusedTrailingDot,
                        ApplyProblem::RefusedTrailingSpace, ApplyProblem::RefusedReservedName,
                        ApplyProblem::RefusedReservedName,  ok};
        QTest::newRow("the kernel's exFAT drops a trailing dot, unless told to keep it")
            << QByteArray("exfat") << QByteArray("rw") << QStringList{"a>a.", "b.txt>b?"}
            << Problems{ApplyProblem::RefusedTrailingDot, ApplyProblem::RefusedQuestion};
        QTest::newRow("the kernel's exFAT keeping dots")
            << QByteArray("exfat") << QByteArray("rw,keep_last_dots") << QStringList{"a>a."} << Problems{ok};
        QTest::newRow("fusefat: ASCII only")
            << fat << QByteArray() << QStringList{"a.txt>中文", "b.txt>b\x7f", "c.txt>B"}
            << Problems{ApplyProblem::RefusedNonAscii, ApplyProblem::RefusedControl, ApplyProblem::TargetExistsAnyCase};
    }
    void fileSystemRules() {
        QFETCH(QByteArray, mountType);
        QFETCH(QByteArray, options);
        QFETCH(QStringList, rows);
        QFETCH(Problems, expected);
        constexpr unsigned long kFuse = 0x65735546, kExt4 = 0xef53, kExfat = 0x2011bab0;
        const unsigned long type = mountType.startsWith("fuse") ? kFuse : mountType == "exfat" ? kExfat : kExt4;
        FolderState state;
        state.rules = rulesForType(type, mountType, options, {}, 255);
        state.ignoresCase = state.rules.ignoresCase.value_or(false);
        for (const QString& row : rows) state.addName(row.section('>', 0, 0).toUtf8());
        QCOMPARE(forecastOneFolder(state, rows), expected);
    }

    // Which rules a file system gets from what identifies it: statfs's
    // type, the mount's type, its options, its boot sector.
    void whichRules_data() {
        QTest::addColumn<qulonglong>("statfsType");
        QTest::addColumn<QByteArray>("mountType");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("sector");  // "exfat", "ntfs", "fat32" or "" for a boot sector of that kind
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("windowsCharacters");
        constexpr qulonglong fuse = 0x65735546;
        QTest::newRow("ext4") << 0xef53ULL << QByteArray("ext4") << QByteArray("rw") << QByteArray()
                              << QByteArray("posix") << false;
        QTest::newRow("the kernel's FAT")
            << 0x4d44ULL << QByteArray("vfat") << QByteArray() << QByteArray() << QByteArray("vfat") << true;
        QTest::newRow("the kernel's exFAT")
            << 0x2011bab0ULL << QByteArray("exfat") << QByteArray() << QByteArray() << QByteArray("exfat") << true;
        QTest::newRow("ntfs3 with Windows' names")
            << 0x7366746eULL << QByteArray("ntfs3") << QByteArray("rw,windows_names") << QByteArray()
            << QByteArray("ntfs3") << true;
        QTest::newRow("FUSE subtype") << fuse << QByteArray("fuseblk.exfat") << QByteArray() << QByteArray()
                                      << QByteArray("exfat-fuse") << true;
        QTest::newRow("fuseblk, exFAT boot sector")
            << fuse << QByteArray("fuseblk") << QByteArray() << QByteArray("exfat") << QByteArray("exfat-fuse") << true;
        QTest::newRow("fuse, NTFS boot sector")
            << fuse << QByteArray("fuse") << QByteArray() << QByteArray("ntfs") << QByteArray("ntfs-3g") << false;
        QTest::newRow("fuseblk, FAT32 boot sector")
            << fuse << QByteArray("fuseblk") << QByteArray() << QByteArray("fat32") << QByteArray("fat-fuse") << true;
        QTest::newRow("FUSE, nothing known")
            << fuse << QByteArray("fuse.sshfs") << QByteArray() << QByteArray() << QByteArray("posix") << false;
    }
    void whichRules() {
        QFETCH(qulonglong, statfsType);
        QFETCH(QByteArray, mountType);
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, sector);
        QFETCH(QByteArray, kind);
        QFETCH(bool, windowsCharacters);
        QByteArray boot(512, '\0');
        boot[510] = char(0x55);
        boot[511] = char(0xaa);
        if (sector == "exfat") boot.replace(3, 8, "EXFAT   ");
        if (sector == "ntfs") boot.replace(3, 8, "NTFS    ");
        if (sector == "fat32") boot.replace(82, 8, "FAT32   ");
        const QByteArray signature = sector.isEmpty() ? QByteArray() : bootSignature(boot);
        QCOMPARE(signature.isEmpty(), sector.isEmpty());
        const FileSystemRules rules = rulesForType(statfsType, mountType, options, signature, 255);
        QCOMPARE(QByteArray(rules.kind), kind);
        QCOMPARE(rules.refusesWindowsCharacters, windowsCharacters);
        // A sector without the closing signature shows nothing.
        boot[511] = 0;
        QCOMPARE(bootSignature(boot), QByteArray());
    }

    // A folder's listing as the forecast holds it: every name once, found
    // again byte for byte and nothing else, in a set large enough to grow
    // several times; a copy changed afterwards leaves the original alone.
    void listingHoldsEachNameOnce() {
        QRandomGenerator random(7);
        QList<QByteArray> added{"", QByteArray("\0a", 2), QByteArray(255, 'x'), "第01集.mp4", "a.txt"};
        for (int i = 0; i < 20000; ++i) {
            QByteArray name(1 + random.bounded(12), '\0');
            for (char& c : name) c = char("aAb.\xe4\xb8\x80"[random.bounded(7)]);
            added << name;
        }
        NameSet listed;
        QSet<QByteArray> expected;
        QList<QByteArray> order;
        for (const QByteArray& name : added) {
            listed.insert(name);
            if (!expected.contains(name)) order << name;
            expected.insert(name);
        }
        QCOMPARE(listed.size(), expected.size());
        QList<QByteArray> walked;
        listed.forEach([&](QByteArrayView name) { walked << name.toByteArray(); });
        QCOMPARE(walked, order);
        for (const QByteArray& name : added) {
            QVERIFY(listed.contains(name));
            for (const QByteArray& other : {name + 'x', name.chopped(qMin<qsizetype>(1, name.size())),
                                            flipAsciiCase(name), QByteArray("\0", 1) + name})
                QCOMPARE(listed.contains(other), expected.contains(other));
        }

        NameSet copy = listed;
        copy.insert("only in the copy");
        QVERIFY(copy.contains("only in the copy"));
        QVERIFY(!listed.contains("only in the copy"));
        QCOMPARE(listed.size(), expected.size());
        copy.clear();
        QVERIFY(copy.isEmpty() && !copy.contains("a.txt") && listed.contains("a.txt"));
    }

    // The name a folder is asked about letter case with: one with an ASCII
    // letter whose flipped spelling is not there too.
    void caseProbe_data() {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QByteArray>("probe");  // empty: none
        QTest::newRow("a lone name") << QList<QByteArray>{"a.txt"} << QByteArray("a.txt");
        QTest::newRow("both spellings there") << QList<QByteArray>{"a.txt", "A.TXT"} << QByteArray();
        QTest::newRow("no ASCII letter") << QList<QByteArray>{"123", "中文"} << QByteArray();
        QTest::newRow("only one name can ask")
            << QList<QByteArray>{"a", "A", "123", "第01集.mp4"} << QByteArray("第01集.mp4");
    }
    void caseProbe() {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QByteArray, probe);
        NameSet listed;
        for (const QByteArray& name : names) listed.insert(name);
        const std::optional<QByteArray> chosen = caseProbeName(listed);
        QCOMPARE(chosen.has_value(), !probe.isEmpty());
        if (chosen) QCOMPARE(*chosen, probe);
        QCOMPARE(flipAsciiCase("第01集 Ab.mp4"), QByteArray("第01集 aB.MP4"));
    }

    // A folder we may write and search but not read (mode 0300) cannot be
    // listed, yet renames in it work: the forecast looks the rows' names up
    // instead. A row checked later has its names looked up then, with what
    // was looked up before kept. Applying agrees.
    void folderThatCannotBeListed() {
        Folder f;
        QVERIFY(chmod(f.path().constData(), 0755) == 0);
        const QByteArray locked = f.pathOf("locked/");
        f.folder("locked");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) f.file("locked/" + QByteArray(name));
        QVERIFY(chmod(locked.constData(), 0333) == 0);
        // The folder's stamp must lie before the first look for it to be kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

        const auto work = [&locked] {
            FileListModel list;
            addRow(list, locked, "a.txt", "x");     // fine
            addRow(list, locked, "b.txt", "c");     // c.txt is there
            addRow(list, locked, "gone.txt", "y");  // no such file
            addRow(list, locked, "c.txt", "a");     // a.txt is gone by then
            addRow(list, locked, "d.txt", "e");     // checked later
            list.setChecked(4, false);
            ForecastCache cache(0);
            test::markApplyProblems(list, test::readFolders(cache, list, false));
            QByteArray out = marks(list);
            list.setChecked(4, true);
            test::markApplyProblems(list, test::readFolders(cache, list, true));
            out += ' ' + marks(list) + ' ' + QByteArray::number(cache.reads());
            return out + ' ' + applied(list);
        };
        const std::optional<QByteArray> result = asOrdinaryUser(work);
        chmod(locked.constData(), 0755);
        if (!result) QSKIP("no ordinary user to run as");
        QCOMPARE(*result, QByteArray("-xx- -xx-- 1 -xx--"));
    }

    // In a sticky folder of someone else (like /tmp) we may rename only our
    // own files. Needs root to give files to two users.
    void stickyFolderOfSomeoneElse() {
        if (geteuid() != 0) QSKIP("needs root to make files of another user");
        Folder f;
        QVERIFY(chmod(f.path().constData(), 0755) == 0);
        const QByteArray shared = f.pathOf("shared/");
        f.folder("shared");
        QVERIFY(chmod(shared.constData(), 01777) == 0);
        f.file("shared/theirs.txt");
        f.file("shared/mine.txt");
        QVERIFY(chown((shared + "mine.txt").constData(), 65534, 65534) == 0);

        const auto work = [&shared] {
            FileListModel list;
            addRow(list, shared, "theirs.txt", "x");
            addRow(list, shared, "mine.txt", "y");
            addRow(list, shared, "theirs.txt", "theirs");  // its own name: nothing to do
            test::markApplyProblems(list);
            const QByteArray marked = marks(list);
            return marked + ' ' + applied(list);
        };
        const std::optional<QByteArray> result = asOrdinaryUser(work);
        if (!result) QSKIP("no ordinary user to run as");
        QCOMPARE(*result, QByteArray("x-- x--"));
    }

    // A change of check marks alone keeps the folders read before while their
    // stat is unchanged; a folder changed since is read again.
    void cacheKeepsFoldersWhileTheirStatHolds() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"x", "c"});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ForecastCache cache(0);
        QCOMPARE(forecast(list, test::readFolders(cache, list, false)), (Problems{ok, ok}));
        QCOMPARE(cache.reads(), 1);

        list.setChecked(0, false);
        QCOMPARE(forecast(list, test::readFolders(cache, list, true)), (Problems{ok, ok}));
        QCOMPARE(cache.reads(), 1);

        // A file made behind our back changes the folder's modification time.
        f.add("c.txt");
        QCOMPARE(forecast(list, test::readFolders(cache, list, true)), (Problems{ok, ApplyProblem::TargetExists}));
        QCOMPARE(cache.reads(), 2);

        // Without reuse (after previews, batches, loads) every folder is read.
        test::readFolders(cache, list, false);
        QCOMPARE(cache.reads(), 3);
    }

    // A folder changed shortly before it was read may have changed again in
    // the same tick of the clock without its stat showing it: it is read
    // again next time.
    void cacheDoesNotKeepAFolderReadRightAfterAChange() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt"}, {"x"});
        ForecastCache cache;
        test::readFolders(cache, list, false);
        test::readFolders(cache, list, true);
        QCOMPARE(cache.reads(), 2);
    }

    // The worker hands back the outcome of the newest plan only, as a
    // forecast made on the spot gives it; a dropped plan gives nothing.
    void workerDeliversTheNewestPlanOnly() {
        Folder f;
        FileListModel list;
        loadPreviewed(f, list, {"a.txt", "b.txt"}, {"b", "c"});  // a -> b: held by b.txt
        QList<Problems> got;
        ForecastWorker worker([&got](const std::vector<RowProblem>& problems) {
            Problems rows(2);
            for (const RowProblem& p : problems) rows[p.row] = p.problem;
            got << rows;
        });
        worker.start(planApply(list));
        list.setChecked(1, false);
        worker.start(planApply(list));
        QVERIFY(worker.busy());
        QTRY_VERIFY(!worker.busy());
        QTest::qWait(20);  // room for a second outcome, which must not come
        QCOMPARE(got, (QList<Problems>{Problems{ApplyProblem::TargetExists, ok}}));

        worker.start(planApply(list));
        worker.drop();
        QVERIFY(!worker.busy());
        QTest::qWait(50);
        QCOMPARE(got.size(), 1);
        worker.start(planApply(list));
        QTRY_COMPARE(got.size(), 2);
        QCOMPARE(got.last(), forecast(list));
    }

    // Random small folders and previews: every marked row fails when applied
    // and every unmarked row succeeds, whichever way the rows name the folder.
    void agreesWithApply() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        const QStringList pool{"a", "b", "c", "d", "e", "中", "a b", "x/y", ""};
        for (int round = 0; round < 150; ++round) {
            Folder f;
            QList<QByteArray> files;
            for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "中.txt"})
                if (rng.bounded(4) != 0) {
                    f.add(n);
                    files << n;
                }
            if (files.isEmpty()) continue;
            // Some files listed twice, in random order.
            QList<QByteArray> rowsFiles = files;
            if (rng.bounded(3) == 0) rowsFiles << files[int(rng.bounded(files.size()))];
            std::shuffle(rowsFiles.begin(), rowsFiles.end(), std::mt19937(rng.generate()));
            FileListModel list;
            loadRows(list, f, rowsFiles);
            // In some rounds some rows reach the folder through a symbolic link.
            Folder elsewhere;
            const QByteArray link = elsewhere.pathOf("ln");
            QCOMPARE(symlink(f.path().constData(), link.constData()), 0);
            const bool linked = rng.bounded(3) == 0;
            for (int r = 0; r < list.count(); ++r) {
                test::setCell(list, r, ColNewName, fromUnicode(pool[int(rng.bounded(pool.size()))]));
                list.setChecked(r, rng.bounded(5) != 0);
                if (linked && rng.bounded(2) == 0) list.row(r).setCell(ColFolder, *fromFileName(link + '/'));
            }
            if (rng.bounded(4) == 0) QFile::remove(QFile::decodeName(f.pathOf(files.first())));
            // In some rounds the loaded folder is moved away and a link to a
            // folder with the same names put in its place.
            const QByteArray loaded = f.path(), moved = loaded + "-moved";
            Folder impostor;
            const bool swapped = rng.bounded(6) == 0;
            if (swapped) {
                for (const QByteArray& n : files) impostor.add(n);
                QCOMPARE(::rename(loaded.constData(), moved.constData()), 0);
                QCOMPARE(symlink(impostor.path().constData(), loaded.constData()), 0);
            }

            test::markApplyProblems(list);
            QList<bool> marked, applied;
            for (int r = 0; r < list.count(); ++r) {
                marked << list.row(r).applyProblem.has_value();
                applied << takesPartInApply(list.row(r));
            }
            RecordingUi ui;
            ApplyNewNames(list, ui);
            for (int r = 0; r < list.count(); ++r) {
                if (!applied[r]) continue;
                const bool failed = test::cell(list, r, ColStatus) == lit("失败");
                if (failed != marked[r])
                    QFAIL(qPrintable(QStringLiteral("seed %1 round %2 row %3: marked %4, failed %5")
                                         .arg(seed)
                                         .arg(round)
                                         .arg(r)
                                         .arg(marked[r])
                                         .arg(failed)));
            }
            if (swapped) {
                QCOMPARE(unlink(loaded.constData()), 0);
                QCOMPARE(::rename(moved.constData(), loaded.constData()), 0);
            }
        }
    }

    // Where a folder ignores letter case, names are compared by their folded
    // form; a name that begins with U+FEFF folds like any other.
    void foldedNameKeys() {
        const QByteArray bom = "\xEF\xBB\xBF";
        QCOMPARE(nameKey(bom + "Photo.JPG", true), nameKey(bom + "photo.jpg", true));
        QVERIFY(nameKey(bom + "photo.jpg", true) != nameKey("photo.jpg", true));
        QCOMPARE(nameKey("Ärger.txt", true), nameKey("ärger.TXT", true));
        QCOMPARE(nameKey("Photo.JPG", false), QByteArray("Photo.JPG"));
        // Bytes that are not UTF-8 match only themselves.
        QVERIFY(nameKey("\xB2\xE2.txt", true) != nameKey("\xB2\xE2.TXT", true));
    }
};

QTEST_GUILESS_MAIN(TestApplyForecast)
#include "test_apply_forecast.moc"
