// The character routines against the script library they stand in for:
// the library's own text runs in a JavaScript engine and every routine is
// compared with it, over the edge cases and over many generated inputs.
// Texts travel as the host hands them over: decoded from the code page to
// UTF-16 on the way in, encoded back on the way out.
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <limits>

#include "text/ByteOps.h"
#include "text/TextScript.h"

using namespace kelmora;

namespace {

// The library, one line, exactly as the program has always added it.
const char kScriptLibrary[] =
    "function 取字符串长度(t){ return t.length ;};function 取字符串中间(t,i,s){ return t.substr(i-1,s);};function "
    "取字符串左边(t,s){ return t.slice(0,s);};function 取字符串右边(t,s){ return t.slice(t.length-s);};function "
    "寻找字符串(t,r,i){ return t.indexOf(r,i-1)+1;};function 倒找字符串(t,r){ return t.lastIndexOf(r)+1;};function "
    "排序(t,s){ tt = t.split(s); return tt.sort(function(a,b){return a.localeCompare(b)}).join(s); };";

// An encoded text cannot hold half a surrogate pair: the half is dropped.
// Written here independently of the program's converters.
QString withoutLoneHalves(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += s[i];
            out += s[++i];
        } else if (!s[i].isSurrogate()) {
            out += s[i];
        }
    }
    return out;
}

// The library running in the engine, called the way the program calls it.
class Oracle {
public:
    Oracle() {
        const QJSValue r = engine_.evaluate(QString::fromUtf8(kScriptLibrary));
        ok_ = !r.isError();
        const QJSValue g = engine_.globalObject();
        length_ = g.property(QString::fromUtf8("取字符串长度"));
        find_ = g.property(QString::fromUtf8("寻找字符串"));
        left_ = g.property(QString::fromUtf8("取字符串左边"));
        right_ = g.property(QString::fromUtf8("取字符串右边"));
        ok_ = ok_ && length_.isCallable() && find_.isCallable() && left_.isCallable() && right_.isCallable();
        // Qt 6.4's engine finds nothing, not even "", in "": ''.indexOf('')
        // gives -1 where the language (and Node.js) gives 0.
        emptyInEmptyQuirk_ = engine_.evaluate(QStringLiteral("''.indexOf('')")).toInt() == -1;
    }
    bool ok() const { return ok_; }
    bool emptyInEmptyQuirk() const { return emptyInEmptyQuirk_; }

    // A numeric result is read as a double truncated toward zero to 32 bits.
    static int number(const QJSValue& v) {
        const double d = std::trunc(v.toNumber());
        if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return 0;
        return int(d);
    }

    int length(const QString& t) { return number(call(length_, {t})); }
    int find(const QString& t, const QString& r, int i) { return number(call(find_, {t, r, i})); }
    QString left(const QString& t, int s) { return call(left_, {t, s}).toString(); }
    QString right(const QString& t, int s) { return call(right_, {t, s}).toString(); }

    // The program's routines as the program builds them from the library.
    int charLength(const Text& t) { return length(toUnicode(t)); }
    int charFind(const Text& t, const Text& p, int start, bool lowerCase) {
        const QString ut = toUnicode(lowerCase ? ToLowerAscii(t) : t);
        const QString up = toUnicode(lowerCase ? ToLowerAscii(p) : p);
        // "" is found at index 0 of "" whatever the start: 0 + 1. The
        // standard value is checked against Node.js in nodeAgrees().
        const int r = emptyInEmptyQuirk_ && ut.isEmpty() && up.isEmpty() ? 1 : find(ut, up, start);
        return r != 0 ? r : -1;
    }
    QString charLeft(const Text& t, int n) { return left(toUnicode(t), n); }
    QString charRight(const Text& t, int n) { return right(toUnicode(t), n); }
    // The library's own result: the two pieces and the replacement joined
    // in UTF-16, halves and all. The routine gives it with only the halves
    // still unpaired in the joined text dropped.
    QString replaceChars(const Text& t, int pos, int count, const Text& repl) {
        const ReplaceCall call = replaceCall(t, pos, count);
        if (call.whole) return toUnicode(t);
        return charLeft(t, call.leftCount) + toUnicode(repl) + charRight(t, call.rightCount);
    }

    // How ReplaceChars calls the library: the counts of its left and right
    // pieces, or no call (whole: the text unchanged; "" stays "").
    struct ReplaceCall {
        bool whole = false;
        int leftCount = 0, rightCount = 0;
    };
    ReplaceCall replaceCall(const Text& t, int pos, int count) {
        if (t.isEmpty()) return {true};
        if (pos < 1) pos = 1;
        const int len = charLength(t);
        if (pos > len) return {true};
        const qint64 rightCount = qint64(len) - pos - count + 1;
        return {false, pos - 1,
                int(std::clamp<qint64>(rightCount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))};
    }

    qint64 calls = 0;

private:
    QJSValue call(QJSValue& fn, const QJSValueList& args) {
        ++calls;
        const QJSValue v = fn.call(args);
        if (v.isError()) qFatal("script error: %s", qPrintable(v.toString()));
        return v;
    }

    QJSEngine engine_;
    QJSValue length_, find_, left_, right_;
    bool ok_ = false;
    bool emptyInEmptyQuirk_ = false;
};

struct Case {
    Text text, pattern;
    int start = 0, n = 0, pos = 0, count = 0;
    bool lowerCase = false;
};

QString describe(const Case& c) {
    return QStringLiteral("text '%1' (%2) pattern '%3' start %4 lowerCase %5 n %6 pos %7 count %8")
        .arg(toUnicode(c.text), QString::fromLatin1(c.text.toHex(' ')), toUnicode(c.pattern))
        .arg(c.start)
        .arg(c.lowerCase)
        .arg(c.n)
        .arg(c.pos)
        .arg(c.count);
}

// Compares every routine on one case; the first difference is returned.
QString compareCase(Oracle& js, const Case& c, int* loneHalves) {
    auto differ = [&](const char* what, const QString& native, const QString& expected) {
        return QStringLiteral("%1: native '%2' script '%3'; %4")
            .arg(QLatin1String(what), native, expected, describe(c));
    };
    if (CharLength(c.text) != js.charLength(c.text))
        return differ("CharLength", QString::number(CharLength(c.text)), QString::number(js.charLength(c.text)));
    const int nf = CharFind(c.text, c.pattern, c.start, c.lowerCase);
    const int jf = js.charFind(c.text, c.pattern, c.start, c.lowerCase);
    if (nf != jf) return differ("CharFind", QString::number(nf), QString::number(jf));

    const QString jl = js.charLeft(c.text, c.n);
    const QString jr = js.charRight(c.text, c.n);
    if (withoutLoneHalves(jl) != jl) ++*loneHalves;
    if (withoutLoneHalves(jr) != jr) ++*loneHalves;
    const QString nl = toUnicode(CharLeft(c.text, c.n));
    if (nl != withoutLoneHalves(jl)) return differ("CharLeft", nl, jl);
    const QString nr = toUnicode(CharRight(c.text, c.n));
    if (nr != withoutLoneHalves(jr)) return differ("CharRight", nr, jr);

    const QString nrep = toUnicode(ReplaceChars(c.text, c.pos, c.count, c.pattern));
    const QString jrep = js.replaceChars(c.text, c.pos, c.count, c.pattern);
    if (withoutLoneHalves(jrep) != jrep) ++*loneHalves;
    if (nrep != withoutLoneHalves(jrep)) return differ("ReplaceChars", nrep, jrep);
    return QString();
}

QList<Text> edgeTexts() {
    return {Text(),
            Text("abc"),
            Text("abcde"),
            Text("abcdef"),
            Text("ABC"),
            lit("abc中文"),
            lit("ab中文cd"),
            lit("中文名字"),
            lit("😀 party.png"),
            lit("a😀b😀"),
            lit("𠀀"),
            Text("\x81\x41"
                 "A"),
            Text("a\xFF"
                 "b"),
            Text("ab\x81")};
}
QList<Text> edgePatterns() {
    return {Text(), Text("b"), Text("B"), Text("x"), lit("文c"), Text("abc"), lit("😀"), Text("\x81\x61"), Text("A")};
}

QJsonArray units(const QString& s) {
    QJsonArray a;
    for (QChar c : s) a.append(int(c.unicode()));
    return a;
}
QString fromUnits(const QJsonArray& a) {
    QString s;
    for (const QJsonValue& v : a) s.append(QChar(char16_t(v.toInt())));
    return s;
}

// Runs the library in Node.js over a batch of (text, pattern, k) and gives,
// per case, [length, find(t, p, k), left(t, k), right(t, k)] with texts as
// arrays of UTF-16 code units, so that half characters travel intact. A case
// (text, pattern, k, a, b) also gives left(t, a) + pattern + right(t, b),
// the joined text ReplaceChars asks of the library.
const char kNodeDriver[] = R"(
const vm = require('vm');
const ctx = vm.createContext({});
vm.runInContext(LIB[0], ctx);
const u = a => String.fromCharCode(...a);
const cu = s => Array.from({length: s.length}, (_, i) => s.charCodeAt(i));
let input = '';
process.stdin.on('data', d => input += d);
process.stdin.on('end', () => {
  const out = JSON.parse(input).map(([t, p, k, a, b]) => {
    const r = [ctx['取字符串长度'](u(t)), ctx['寻找字符串'](u(t), u(p), k),
               cu(ctx['取字符串左边'](u(t), k)), cu(ctx['取字符串右边'](u(t), k))];
    if (a !== undefined) r.push(cu(ctx['取字符串左边'](u(t), a) + u(p) + ctx['取字符串右边'](u(t), b)));
    return r;
  });
  process.stdout.write(JSON.stringify(out));
});
)";

// Pieces the generated names are made of.
const char* const kAscii[] = {"a", "b", "A", "B", "z", "Z", "0", "7", " ", ".", "-", "_", "(", "~"};
const char* const kChinese[] = {"中", "文", "名", "字", "第", "集", "照", "片", "行", "丂", "，", "１", "Ａ", "　"};
const char* const kOutsideBmp[] = {"😀", "🎉", "𠀀", "𝄞"};

}  // namespace

class TestScriptLibrary : public QObject {
    Q_OBJECT
    Oracle* js_ = nullptr;

    // The library in Node.js over one batch (kNodeDriver); empty on failure.
    static QJsonArray runNode(const QString& node, const QJsonArray& batch) {
        const QByteArray lib =
            QJsonDocument(QJsonArray{QString::fromUtf8(kScriptLibrary)}).toJson(QJsonDocument::Compact);
        QProcess proc;
        proc.start(node, {QStringLiteral("-e"), QStringLiteral("const LIB = ") + QString::fromUtf8(lib) +
                                                    QStringLiteral(";") + QString::fromUtf8(kNodeDriver)});
        if (!proc.waitForStarted()) return {};
        proc.write(QJsonDocument(batch).toJson(QJsonDocument::Compact));
        proc.closeWriteChannel();
        if (!proc.waitForFinished(120000) || proc.exitCode() != 0) {
            qWarning("Node.js: %s", proc.readAllStandardError().constData());
            return {};
        }
        return QJsonDocument::fromJson(proc.readAllStandardOutput()).array();
    }

private Q_SLOTS:
    void initTestCase() {
        js_ = new Oracle;
        QVERIFY2(js_->ok(), "the script library did not load");
    }
    void cleanupTestCase() { delete js_; }

    void libraryIsTheProgramsOneLine() {
        const Text lib = fromUnicode(QString::fromUtf8(kScriptLibrary));
        QCOMPARE(lib.size(), 422);
        QVERIFY(!lib.contains('\n'));
    }

    // Every combination of a few telling texts, patterns and counts.
    void edgeCases() {
        const QList<Text> texts = edgeTexts();
        const QList<Text> patterns = edgePatterns();
        int cases = 0, loneHalves = 0;
        for (const Text& t : texts) {
            const int len = int(toUnicode(t).size());
            for (const Text& p : patterns)
                for (int k = -3 * len - 2; k <= 3 * len + 2; ++k)
                    for (bool lower : {false, true}) {
                        Case c{t, p, k, k, k, 3 - k, lower};
                        const QString diff = compareCase(*js_, c, &loneHalves);
                        if (!diff.isEmpty()) QFAIL(qPrintable(diff));
                        ++cases;
                    }
            // ReplaceChars over every position and count in range.
            for (const Text& repl : {Text(), lit("新X")})
                for (int pos = -len - 1; pos <= len + 2; ++pos)
                    for (int count = -3 * len - 2; count <= 3 * len + 2; ++count) {
                        Case c{t, repl, 0, 0, pos, count, false};
                        const QString diff = compareCase(*js_, c, &loneHalves);
                        if (!diff.isEmpty()) QFAIL(qPrintable(diff));
                        ++cases;
                    }
            for (int extreme : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
                Case c{t, Text("b"), extreme, extreme, extreme, extreme, false};
                const QString diff = compareCase(*js_, c, &loneHalves);
                if (!diff.isEmpty()) QFAIL(qPrintable(diff));
                Case d{t, Text(), extreme, extreme, 1, extreme, false};
                const QString diff2 = compareCase(*js_, d, &loneHalves);
                if (!diff2.isEmpty()) QFAIL(qPrintable(diff2));
            }
        }
        QVERIFY2(loneHalves > 0, "no case cut a surrogate pair");
        qInfo("%d edge cases, %d script results with half a character", cases, loneHalves);
    }

    // Characters outside the BMP, with counts and positions that cut inside
    // their pairs, in both engines. Wherever the library's own result is well
    // formed the routine gives exactly it; otherwise exactly it without the
    // halves left unpaired. Every difference is counted before the test fails.
    void astralCutsInsidePairs() {
        const quint32 seed = 20261212;
        QRandomGenerator rng(seed);
        const int total = 50000;
        const char* const kAstral[] = {"🃻", "😀", "🎉", "𠀀", "𝄞", "𪚥", "🀄"};
        const char* const kOther[] = {"B", "a", ".", " ", "【", "中", "文", "１"};
        auto piece = [&](bool astral) {
            return QString::fromUtf8(astral ? kAstral[rng.bounded(int(std::size(kAstral)))]
                                            : kOther[rng.bounded(int(std::size(kOther)))]);
        };
        struct AstralCase {
            Text text, pattern;
            int k, pos, count;
        };
        QList<AstralCase> cases;
        QJsonArray batch;
        for (int i = 0; i < total; ++i) {
            QString t;
            for (int n = rng.bounded(0, 7); n > 0; --n) t += piece(rng.bounded(2) == 0);
            QString p;
            if (rng.bounded(2) == 0)
                for (int n = rng.bounded(1, 3); n > 0; --n) p += piece(rng.bounded(2) == 0);
            const int len = int(t.size());
            AstralCase c{fromUnicode(t), fromUnicode(p), rng.bounded(-2 * len - 2, 2 * len + 3),
                         rng.bounded(-1, len + 3), rng.bounded(-2, len + 3)};
            const Oracle::ReplaceCall call = js_->replaceCall(c.text, c.pos, c.count);
            cases.append(c);
            batch.append(QJsonArray{units(t), units(p), c.k, call.leftCount, call.rightCount});
        }

        // Node.js, when it is there, as a second engine.
        QJsonArray node;
        const QString nodeExe = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (!nodeExe.isEmpty()) {
            node = runNode(nodeExe, batch);
            QCOMPARE(node.size(), cases.size());
        }

        // Cases in which a routine differs from a well-formed script result,
        // cases in which one differs from a result holding a half, script
        // results holding a half, and joins in which two halves met again.
        int wellFormedDiffer = 0, halvesDiffer = 0, halvesInResults = 0, pairsRejoined = 0;
        bool caseWellFormedDiffers = false, caseHalvesDiffer = false;
        QStringList firstDifferences;
        auto check = [&](const char* what, const AstralCase& c, const QString& native, const QString& script) {
            const bool wellFormed = withoutLoneHalves(script) == script;
            if (!wellFormed) ++halvesInResults;
            if (native == withoutLoneHalves(script)) return;
            (wellFormed ? caseWellFormedDiffers : caseHalvesDiffer) = true;
            if (firstDifferences.size() < 5)
                firstDifferences << QStringLiteral("%1('%2', k %3, pos %4, count %5, '%6'): native '%7' script '%8'")
                                        .arg(QLatin1String(what), toUnicode(c.text))
                                        .arg(c.k)
                                        .arg(c.pos)
                                        .arg(c.count)
                                        .arg(toUnicode(c.pattern), native, script);
        };
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const AstralCase& c = cases[i];
            const QString t = toUnicode(c.text);
            caseWellFormedDiffers = caseHalvesDiffer = false;
            QCOMPARE(CharLength(c.text), js_->charLength(c.text));
            QCOMPARE(CharFind(c.text, c.pattern, c.k), js_->charFind(c.text, c.pattern, c.k, false));
            check("CharLeft", c, toUnicode(CharLeft(c.text, c.k)), js_->charLeft(c.text, c.k));
            check("CharRight", c, toUnicode(CharRight(c.text, c.k)), js_->charRight(c.text, c.k));
            const QString joined = js_->replaceChars(c.text, c.pos, c.count, c.pattern);
            check("ReplaceChars", c, toUnicode(ReplaceChars(c.text, c.pos, c.count, c.pattern)), joined);
            const Oracle::ReplaceCall call = js_->replaceCall(c.text, c.pos, c.count);
            if (!call.whole) {
                const QString left = js_->charLeft(c.text, call.leftCount);
                const QString right = js_->charRight(c.text, call.rightCount);
                if (withoutLoneHalves(left) != left && withoutLoneHalves(right) != right &&
                    withoutLoneHalves(joined) == joined)
                    ++pairsRejoined;
            }
            if (!node.isEmpty()) {
                const QJsonArray r = node[i].toArray();
                QCOMPARE(r[0].toInt(), CharLength(c.text));
                QCOMPARE(r[1].toInt() != 0 ? r[1].toInt() : -1, CharFind(c.text, c.pattern, c.k));
                check("CharLeft in Node.js", c, toUnicode(CharLeft(c.text, c.k)), fromUnits(r[2].toArray()));
                check("CharRight in Node.js", c, toUnicode(CharRight(c.text, c.k)), fromUnits(r[3].toArray()));
                check("ReplaceChars in Node.js", c, toUnicode(ReplaceChars(c.text, c.pos, c.count, c.pattern)),
                      call.whole ? t : fromUnits(r[4].toArray()));
            }
            wellFormedDiffer += caseWellFormedDiffers;
            halvesDiffer += caseHalvesDiffer;
        }
        qInfo(
            "seed %u: %d cases outside the BMP%s; script results with a half: %d; pairs cut and joined "
            "again: %d; differing where the script result is well formed: %d, elsewhere: %d",
            seed, total, node.isEmpty() ? " (no Node.js)" : ", in both engines", halvesInResults, pairsRejoined,
            wellFormedDiffer, halvesDiffer);
        // The generator must reach the cuts that matter.
        QVERIFY(halvesInResults > 1000);
        QVERIFY(pairsRejoined > 100);
        QVERIFY2(wellFormedDiffer == 0 && halvesDiffer == 0, qPrintable(firstDifferences.join('\n')));
    }

    // The example that showed the fault: inserting nothing between the two
    // halves of 🃻 gives the text back.
    void insertingNothingInsideAPairKeepsIt() {
        const Text t = lit("B🃻【");
        QCOMPARE(ReplaceChars(t, 3, 0, Text()), t);
        QCOMPARE(js_->replaceChars(t, 3, 0, Text()), toUnicode(t));
        // A replacement between the halves leaves both unpaired: both go.
        QCOMPARE(ReplaceChars(t, 3, 0, Text("x")), lit("Bx【"));
        // Removing one unit of the pair leaves the other unpaired.
        QCOMPARE(ReplaceChars(t, 3, 1, Text()), lit("B【"));
        QCOMPARE(ReplaceChars(t, 2, 1, Text()), lit("B【"));
    }

    // A second engine, Node.js, over the edge cases: it also settles the
    // value of "" searched in "", where Qt's engine strays from the language.
    void nodeAgrees() {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) QSKIP("Node.js is not installed");
        struct Sent {
            Text t, p;
            int k;
        };
        QList<Sent> sent;
        QJsonArray batch;
        for (const Text& t : edgeTexts()) {
            const int len = int(toUnicode(t).size());
            for (const Text& p : edgePatterns())
                for (int k = -3 * len - 2; k <= 3 * len + 2; ++k) {
                    sent.append({t, p, k});
                    batch.append(QJsonArray{units(toUnicode(t)), units(toUnicode(p)), k});
                }
        }
        const QJsonArray results = runNode(node, batch);
        QCOMPARE(results.size(), sent.size());
        bool sawEmptyInEmpty = false;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const Sent& c = sent[i];
            const QJsonArray r = results[i].toArray();
            const QString where =
                QStringLiteral("text '%1' pattern '%2' k %3").arg(toUnicode(c.t), toUnicode(c.p)).arg(c.k);
            QVERIFY2(CharLength(c.t) == r[0].toInt(), qPrintable(where));
            const int found = r[1].toInt();
            QVERIFY2(CharFind(c.t, c.p, c.k) == (found != 0 ? found : -1), qPrintable(where));
            QVERIFY2(toUnicode(CharLeft(c.t, c.k)) == withoutLoneHalves(fromUnits(r[2].toArray())), qPrintable(where));
            QVERIFY2(toUnicode(CharRight(c.t, c.k)) == withoutLoneHalves(fromUnits(r[3].toArray())), qPrintable(where));
            if (c.t.isEmpty() && c.p.isEmpty()) {
                QCOMPARE(found, 1);
                sawEmptyInEmpty = true;
            }
        }
        QVERIFY(sawEmptyInEmpty);
        qInfo("%lld edge cases agree with Node.js", qint64(sent.size()));
    }

    void generatedCases() {
        const quint32 seed = 20240611;
        QRandomGenerator rng(seed);
        const int total = 120000;
        int loneHalves = 0, foundNonTrivially = 0;
        auto piece = [&](int kind) -> QString {
            switch (kind) {
            case 0: return QString::fromUtf8(kAscii[rng.bounded(int(std::size(kAscii)))]);
            case 1: return QString::fromUtf8(kChinese[rng.bounded(int(std::size(kChinese)))]);
            default: return QString::fromUtf8(kOutsideBmp[rng.bounded(int(std::size(kOutsideBmp)))]);
            }
        };
        for (int i = 0; i < total; ++i) {
            // The mix: ASCII only, Chinese only, mixed, or mixed with
            // characters outside the BMP; now and then empty.
            const int mix = rng.bounded(4);
            const int pieces = rng.bounded(10) == 0 ? 0 : rng.bounded(1, 13);
            QStringList parts;
            for (int k = 0; k < pieces; ++k) {
                const int kind = mix == 0   ? 0
                                 : mix == 1 ? 1
                                 : mix == 2 ? rng.bounded(2)
                                            : (rng.bounded(4) == 0 ? 2 : rng.bounded(2));
                parts << piece(kind);
            }
            Case c;
            c.text = fromUnicode(parts.join(QString()));
            // The pattern: a run of the text's own pieces, or a fresh one, or empty.
            const int how = rng.bounded(3);
            if (how == 0 && !parts.isEmpty()) {
                const int from = rng.bounded(int(parts.size()));
                const int n = rng.bounded(1, int(parts.size()) - from + 1);
                c.pattern = fromUnicode(parts.mid(from, n).join(QString()));
            } else if (how == 1) {
                QString p;
                for (int k = rng.bounded(1, 3); k > 0; --k) p += piece(rng.bounded(3));
                c.pattern = fromUnicode(p);
            }
            const int len = int(toUnicode(c.text).size());
            auto count = [&] { return len == 0 ? rng.bounded(-3, 4) : rng.bounded(-3 * len, 3 * len + 1); };
            c.start = count();
            c.n = count();
            c.pos = count();
            c.count = count();
            c.lowerCase = rng.bounded(2) == 1;
            const QString diff = compareCase(*js_, c, &loneHalves);
            if (!diff.isEmpty()) QFAIL(qPrintable(QStringLiteral("seed %1, case %2: %3").arg(seed).arg(i).arg(diff)));
            if (CharFind(c.text, c.pattern, c.start, c.lowerCase) > 1) ++foundNonTrivially;
        }
        // The generator must reach the paths that matter.
        QVERIFY(loneHalves > 1000);
        QVERIFY(foundNonTrivially > 1000);
        qInfo("seed %u: %d generated cases, %lld script calls, %d results with half a character", seed, total,
              js_->calls, loneHalves);
    }
};

QTEST_GUILESS_MAIN(TestScriptLibrary)
#include "test_script_library.moc"
