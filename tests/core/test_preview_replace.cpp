// The replace preview: optional replacement, then KeepFilter, into column 1.
#include <QSignalSpy>
#include <QtTest>
#include <vector>

#include "ListCells.h"
#include "RecordingUi.h"
#include "preview_fixture.h"
#include "rules/ReplacePreview.h"
#include "text/TextScript.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// keep: which of the five boxes are checked, as letters: l(etters) d(igits)
// s(ymbols) p(inyin) i(nitials).
ReplacePage page(bool replaceInName, const char* find, const char* with, const char* keep) {
    ReplacePage p;
    p.replaceInName = replaceInName;
    p.find = lit(find);
    p.replaceWith = lit(with);
    const QByteArray k(keep);
    p.keep.letters = k.contains('l');
    p.keep.digits = k.contains('d');
    p.keep.symbols = k.contains('s');
    p.keep.pinyin = k.contains('p');
    p.keep.initials = k.contains('i');
    return p;
}

const char* const kLog =
    "预浏览文件：本次共处理文件 %1 条！\r\n提示： 生成浏览文件结束！请检查文件名是否符合要求，"
    "如符合请点击【开始】按钮 ，执行修改工作 。\r\n";

Text logLine(int count) { return fromUnicode(QString::fromUtf8(kLog).arg(count)); }

}  // namespace

class TestReplacePreview : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void previewsEachName_data() {
        // Each row previews a single name. With box 2 off, the find and replace texts are ignored
        // even when they would match: in "filter only, letters", "My File 01" keeps only its
        // letters and gives "MyFile".
        QTest::addColumn<bool>("replaceInName");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* tag, bool rep, const char* f, const char* w, const char* k, const char* name,
                      const char* expected) {
            QTest::newRow(tag) << rep << QString::fromUtf8(f) << QString::fromUtf8(w) << k << QString::fromUtf8(name)
                               << QString::fromUtf8(expected);
        };
        row("filter only, letters", false, "-", "_", "l", "My File 01", "MyFile");
        row("box 2 off ignores the texts", false, "a", "z", "lds", "a-a", "a-a");
        row("replace then keep symbols", true, "-", "_", "ls", "a-b-c", "a_b_c");
        row("filter runs after the replacement", true, "-", "_", "l", "a-b-c", "abc");
        row("case significant", true, "abc", "x", "lds", "ABC", "ABC");
        row("every occurrence", true, "ab", "x", "lds", "abab", "xx");
        // Matches are taken left to right without overlap: in "aaa", the first "aa" becomes "b"
        // and the lone "a" left after it is not part of a match, so the result is "ba".
        row("no overlap", true, "aa", "b", "lds", "aaa", "ba");
        // An empty find text replaces nothing, but the filter still runs: the space in "a b-1" is
        // dropped, giving "ab-1".
        row("empty find leaves the name", true, "", "x", "lds", "a b-1", "ab-1");
        row("spaces always go", true, "", "", "lds", " a b ", "ab");
        // The space that the replacement brings in is removed by the later filter: "a_b" becomes
        // "a b" and then "ab".
        row("spaces brought in go too", true, "_", " ", "lds", "a_b", "ab");
        row("nothing kept, no hanzi", true, "", "", "", "abc 12.x", "");
        // With all five boxes off, Chinese characters still pass the filter while letters, digits,
        // symbols and spaces go, so "ab 12中文.x" gives "中文" and the row above gives an empty name.
        row("nothing kept keeps hanzi", true, "", "", "", "ab 12中文.x", "中文");
        row("digits keep the colon", true, "", "", "d", "1:2", "1:2");
        // Each character turned into pinyin starts with a capital: 第 gives "Di" and 集 gives "Ji",
        // and the digits stay between them.
        row("pinyin", true, "", "", "ldsp", "第01集", "Di01Ji");
        row("initials", true, "", "", "ldsi", "中文abc", "ZWabc");
        // With both pinyin and initials checked, the full syllables are written ("ZhongWen")
        // rather than the initials ("ZW").
        row("pinyin wins over initials", true, "", "", "ldspi", "中文", "ZhongWen");
        // The full-width Ａ and （ count as symbols, so with s unchecked both drop, and only 中
        // survives, as "Zhong".
        row("full-width forms are symbols", true, "", "", "ldp", "Ａ（中", "Zhong");
        // The inserted text passes through the filter too: "axb" becomes "a中b", and pinyin then
        // turns it into "aZhongb".
        row("replacement text is filtered", true, "x", "中", "lp", "axb", "aZhongb");
        row("replacement with a Chinese text", true, "文", "字", "lds", "中文", "中字");
    }
    void previewsEachName() {
        QFETCH(bool, replaceInName);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, keep);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        FileListModel list;
        const QByteArray n = name.toUtf8();
        fillList(list, {{n.constData()}});
        RecordingUi ui;
        ReplacePreview(
            list, ui,
            page(replaceInName, find.toUtf8().constData(), with.toUtf8().constData(), keep.toUtf8().constData()));
        QCOMPARE(newNames(list), QStringList{expected});
        QCOMPARE(ui.logText(), logLine(1));  // counted whatever the result
    }

    // Rows are given as name, check mark and old column-1 text. The unchecked row and the checked
    // all-space row both end up empty. The count of 3 includes the checked row whose result is
    // empty.
    void clearsEveryRowAndWritesCheckedOnes() {
        FileListModel list;
        fillList(list, {{"a-1", true, "old"}, {"b-2", false, "old"}, {"  ", true, "old"}, {"c", true}});
        RecordingUi ui;
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        ReplacePreview(list, ui, page(true, "-", "", "lds"));
        QCOMPARE(newNames(list), u({"a1", "", "", "c"}));
        QCOMPARE(ui.log, QList<Text>{logLine(3)});
        // The whole column is reported with a single dataChanged signal, not one signal per row.
        QCOMPARE(changes.count(), 1);
        // The 2 in 6 * 2 + 30 is the length of "a1", the longest name written.
        QCOMPARE(ui.widthCalls, (QList<QPair<int, int>>{{1, 6 * 2 + 30}}));
        QVERIFY(ui.messages.isEmpty());
        // Column 0 and the check marks are not touched.
        QCOMPARE(test::cell(list, 0, ColCurrentName), Text("a-1"));
        QVERIFY(!test::checked(list, 1));
    }

    // The second run gives "aa-b", not "aaa-b": each run starts again from column 0, not from what
    // the previous run wrote into column 1.
    void repeatsItsResultInsteadOfBuildingOnIt() {
        FileListModel list;
        fillList(list, {{"a-b"}});
        RecordingUi ui;
        const ReplacePage p = page(true, "a", "aa", "lds");
        ReplacePreview(list, ui, p);
        ReplacePreview(list, ui, p);
        QCOMPARE(newNames(list), u({"aa-b"}));
    }

    // A preview of many rows lets the window in between them with the list
    // busy: a second preview asked for then (a click that got through) does
    // nothing, and a cancel or close does not cut the column short.
    void letsTheWindowInWithTheListBusy() {
        // 20000 rows makes the preview yield several times. The assertion below expects at least
        // 20000 / 4096 = 4 yields.
        constexpr int kRows = 20000;
        FileListModel list;
        QList<Row> rows;
        std::vector<QByteArray> names;
        for (int i = 0; i < kRows; ++i) names.push_back("a-" + QByteArray::number(i));
        for (const QByteArray& n : names) rows.append({n.constData()});
        fillList(list, rows);
        // At every yield, this UI records whether the list is busy and starts a second preview
        // with a different page ("a" to "zz"). If that nested preview ran, some names would hold
        // "zz" and the final checks would fail.
        struct WindowUi : RecordingUi {
            FileListModel* list = nullptr;
            int busyCalls = 0;
            bool keepResponsive(qint64 done, qint64 total) override {
                if (list->isBusy()) ++busyCalls;
                ReplacePreview(*list, *this, page(true, "a", "zz", "lds"));
                RecordingUi::keepResponsive(done, total);
                return false;
            }
        } ui;
        ui.list = &list;
        ReplacePreview(list, ui, page(true, "-", "_", "lds"));
        QVERIFY(ui.responsiveCalls >= kRows / 4096);
        // The list is busy at every yield, not only at some of them.
        QCOMPARE(ui.busyCalls, ui.responsiveCalls);
        QVERIFY(!list.isBusy());
        QVERIFY(ui.endCalls >= 1);
        // There is only one log line, carrying the full count, so the nested previews wrote
        // nothing.
        QCOMPARE(ui.log, QList<Text>{logLine(kRows)});
        const QStringList written = newNames(list);
        // The first, the last and the total count of "a_" names show that every row got the outer
        // page's "-" to "_" result.
        QCOMPARE(written.first(), QStringLiteral("a_0"));
        QCOMPARE(written.last(), QStringLiteral("a_%1").arg(kRows - 1));
        QCOMPARE(written.filter(QStringLiteral("a_")).size(), kRows);
    }

    // A default page on an empty list still logs a count of 0, and no column width is set.
    void emptyListLogsZero() {
        FileListModel list;
        RecordingUi ui;
        ReplacePreview(list, ui, ReplacePage());
        QCOMPARE(ui.log, QList<Text>{logLine(0)});
        QVERIFY(ui.widthCalls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReplacePreview)
#include "test_preview_replace.moc"
