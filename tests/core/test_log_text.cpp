// The log's text store: lines found by their index, ranges read across lines,
// memory that stays the text's bytes plus a small index, and positions
// counted in UTF-16 units as assistive technology counts them.
#include <QtTest>

#include "text/LogText.h"
#include "text/LogUnits.h"

using namespace kelmora;

class TestLogText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesAcrossAppends() {
        LogText t;
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.line(0), QByteArrayView(""));
        // Appends that split lines anywhere: a line may be continued by the next append.
        t.append("载入文件  ");
        t.append("3条\nab");
        t.append("c\n\nlast");
        QCOMPARE(t.bytes().toByteArray(), QByteArray("载入文件  3条\nabc\n\nlast"));
        QCOMPARE(t.lineCount(), 4);
        const QList<QByteArray> lines{"载入文件  3条", "abc", "", "last"};
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(t.line(i).toByteArray(), lines[i]);
        // Every offset lies on the line that holds it; the end on the last.
        for (qsizetype o = 0; o <= t.size(); ++o) {
            const qsizetype l = t.lineAt(o);
            QVERIFY2(t.lineStart(l) <= o && o <= t.lineEnd(l) + 1, QByteArray::number(o));
        }
        QCOMPARE(t.lineAt(t.size()), 3);
        QCOMPARE(t.lineAt(t.lineStart(1) - 1), 0);  // the '\n' belongs to the line it ends
        QCOMPARE(t.slice(t.lineStart(1) + 1, t.lineStart(3) + 2).toByteArray(), QByteArray("bc\n\nla"));
        QCOMPARE(t.slice(-5, 1000).size(), t.size());
        t.append("");
        QCOMPARE(t.lineCount(), 4);
    }

    void endsWithLineEnd() {
        LogText t;
        t.append("a\n");
        QCOMPARE(t.lineCount(), 2);
        QCOMPARE(t.line(1).size(), 0);
        QCOMPARE(t.lineEnd(0), 1);
    }

    // A million lines appended one at a time: what is held is the text's
    // bytes and four bytes of index per line, with at most a quarter unused.
    void aMillionLinesHeldCompactly() {
        LogText t;
        const QByteArray line = "还原  还原成功 /home/user/photos/照片 000123.final.jpg\n";
        const qsizetype lines = 1000000;
        for (qsizetype i = 0; i < lines; ++i) t.append(line);
        QCOMPARE(t.lineCount(), lines + 1);
        QCOMPARE(t.size(), line.size() * lines);
        const qsizetype index = (lines + 1) * 4;
        const qsizetype tight = t.size() + index;
        QVERIFY2(t.heldBytes() >= tight, QByteArray::number(t.heldBytes()));
        QVERIFY2(t.heldBytes() <= tight + tight / 4 + 8192,
                 QByteArray::number(t.heldBytes()) + " held for " + QByteArray::number(tight));
        QCOMPARE(t.line(lines - 1).toByteArray() + "\n", line);
    }

    // UTF-16 positions of a text of one-, three- and four-byte characters
    // that crosses many 64 KiB chunks, a chunk boundary falling inside
    // characters, asked in any order and while the text grows.
    void utf16PositionsAcrossChunks() {
        LogText t;
        LogUnits units;
        QString whole;
        const QString pieces[] = {QStringLiteral("ab\n"), QString::fromUtf8("还原成功"), QString::fromUtf8("😀x"),
                                  QString::fromUtf8("中")};
        // Where each character starts: its byte offset and its unit offset.
        std::vector<std::pair<qsizetype, qsizetype>> starts;
        qsizetype bytes = 0;
        for (int i = 0; bytes < 300 * 1024; ++i) {
            const QString& p = pieces[(i * 7 + i / 3) % 4];
            for (qsizetype k = 0; k < p.size(); ++k) {
                starts.emplace_back(bytes, whole.size() + k);
                const int width = p[k].isHighSurrogate() ? 2 : 1;
                bytes += QStringView(p).sliced(k, width).toUtf8().size();
                k += width - 1;
            }
            whole += p;
            t.append(p.toUtf8());
            if (i % 5000 == 0) QCOMPARE(units.unitsBefore(t, t.size()), whole.size());  // while it grows
        }
        QCOMPARE(units.unitsBefore(t, t.size()), whole.size());
        QCOMPARE(units.bytesBefore(t, whole.size()), t.size());
        QCOMPARE(units.bytesBefore(t, whole.size() + 10), t.size());
        // Backwards, then forwards: every character's start both ways.
        for (qsizetype i = qsizetype(starts.size()) - 1; i >= 0; i -= 97) {
            QCOMPARE(units.unitsBefore(t, starts[size_t(i)].first), starts[size_t(i)].second);
            QCOMPARE(units.bytesBefore(t, starts[size_t(i)].second), starts[size_t(i)].first);
        }
        for (const auto& [byte, unit] : starts) {
            QCOMPARE(units.unitsBefore(t, byte), unit);
            QCOMPARE(units.bytesBefore(t, unit), byte);
            // The second unit of a surrogate pair belongs to its character.
            if (whole[unit].isHighSurrogate()) QCOMPARE(units.bytesBefore(t, unit + 1), byte);
        }
    }
};

QTEST_GUILESS_MAIN(TestLogText)
#include "test_log_text.moc"
