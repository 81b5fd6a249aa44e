// The forecast of which rows would fail to apply, on real temporary folders,
// and its agreement with what applying then does.
#include <QRandomGenerator>
#include <QtTest>

#include "RecordingUi.h"
#include "apply/ApplyForecast.h"
#include "apply/ApplyNewNames.h"
#include "test_apply_folder.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

using Problems = QList<std::optional<ApplyProblem>>;

Problems forecast(const FileListModel& list) {
    QHash<Text, FolderState> folders;
    for (int r = 0; r < list.count(); ++r) {
        const Text& folder = list.text(r, ColFolder);
        if (!folders.contains(folder))
            if (auto state = readFolderState(folder)) folders.insert(folder, *state);
    }
    const auto out = forecastApply(list, folders);
    return Problems(out.begin(), out.end());
}

void preview(FileListModel& list, const QStringList& names) {
    for (int r = 0; r < names.size(); ++r) list.setText(r, ColNewName, fromUnicode(names[r]));
}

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
        QTest::newRow("swap: both fail")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"b", "a"}
            << Problems{ApplyProblem::TargetExists, ApplyProblem::TargetExists};
        QTest::newRow("chain in the order that frees each target first")
            << QList<QByteArray>{"b.txt", "a.txt"} << QStringList{"c", "b"} << Problems{ok, ok};
        QTest::newRow("chain whose target is freed only later")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"b", "c"}
            << Problems{ApplyProblem::TargetExists, ok};
        QTest::newRow("duplicate pair: the first wins")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"same", "same"}
            << Problems{ok, ApplyProblem::DuplicateTarget};
        QTest::newRow("target held by a file outside the list")
            << QList<QByteArray>{"a.txt", "taken.txt"} << QStringList{"taken", ""}
            << Problems{ApplyProblem::TargetExists, ok};
        QTest::newRow("invalid names")
            << QList<QByteArray>{"a.txt", "b.txt", "c.txt"}
            << QStringList{"x/y", QString(300, 'n'), "."}
            << Problems{ApplyProblem::InvalidName, ApplyProblem::InvalidName, ok};
        QTest::newRow("own name is no conflict")
            << QList<QByteArray>{"a.txt"} << QStringList{"a"} << Problems{ok};
        QTest::newRow("no preview: not applied, not marked")
            << QList<QByteArray>{"a.txt", "b.txt"} << QStringList{"", "a"}
            << Problems{ok, ApplyProblem::TargetExists};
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
        f.add("a.txt");
        FileListModel list;
        loadRows(list, f, {"a.txt"});
        preview(list, {"b"});
        QVERIFY(QFile::remove(QFile::decodeName(f.pathOf("a.txt"))));
        QCOMPARE(forecast(list), Problems{ApplyProblem::SourceMissing});
    }

    void uncheckingTheEarlierRowClearsTheConflict() {
        Folder f;
        f.add("a.txt");
        f.add("b.txt");
        FileListModel list;
        loadRows(list, f, {"a.txt", "b.txt"});
        preview(list, {"same", "same"});
        QCOMPARE(markApplyProblems(list), 1);
        QVERIFY(list.row(0).applyProblem.isEmpty());
        QCOMPARE(list.row(1).applyProblem, applyProblemText(ApplyProblem::DuplicateTarget));
        QVERIFY(list.data(list.index(1, ColNewName), FileListModel::ApplyProblemRole).toBool());
        QCOMPARE(list.data(list.index(1, ColNewName), Qt::ToolTipRole).toString(),
                 toUnicode(applyProblemText(ApplyProblem::DuplicateTarget)));

        list.setChecked(0, false);
        QCOMPARE(markApplyProblems(list), 0);
        QVERIFY(list.row(1).applyProblem.isEmpty());
        QVERIFY(!list.data(list.index(1, ColNewName), FileListModel::ApplyProblemRole).toBool());
    }

    // Random small folders and previews: every marked row fails when applied
    // and every unmarked row succeeds.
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
            for (int r = 0; r < list.count(); ++r) {
                list.setText(r, ColNewName, fromUnicode(pool[int(rng.bounded(pool.size()))]));
                list.setChecked(r, rng.bounded(5) != 0);
            }
            if (rng.bounded(4) == 0) QFile::remove(QFile::decodeName(f.pathOf(files.first())));

            markApplyProblems(list);
            QList<bool> marked, applied;
            for (int r = 0; r < list.count(); ++r) {
                marked << !list.row(r).applyProblem.isEmpty();
                applied << wouldApply(list.row(r));
            }
            RecordingUi ui;
            ApplyNewNames(list, ui);
            for (int r = 0; r < list.count(); ++r) {
                if (!applied[r]) continue;
                const bool failed = list.text(r, ColStatus) == lit("失败");
                if (failed != marked[r])
                    QFAIL(qPrintable(QStringLiteral("seed %1 round %2 row %3: marked %4, failed %5")
                                         .arg(seed).arg(round).arg(r).arg(marked[r]).arg(failed)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestApplyForecast)
#include "test_apply_forecast.moc"
