// The byte-level text operations: counts and positions in bytes, walks that
// step from character to character.
#include <QRandomGenerator>
#include <QtTest>
#include <limits>

#include "text/ByteOps.h"

using namespace kelmora;

namespace {
// 丂 is GBK 81 41: its second byte is 'A'. 81 61 has 'a' there.
const Text kLeadA("\x81\x41");
// Differs from kLeadA only in its second byte, so whether the two match depends on whether case
// folding reaches second bytes.
const Text kLeadLowerA("\x81\x61");

// The replacement walk step by step: at each character either the old text
// matches and the new one is written, or the character is copied.
Text replaceStepByStep(const Text& t, const Text& old, const Text& repl) {
    // An empty text or pattern returns the text unchanged. This also keeps the loop from spinning,
    // since a zero-size match would never advance i.
    if (t.isEmpty() || old.isEmpty()) return t;
    Text out;
    qsizetype i = 0;
    // The loop stops once fewer bytes remain than old holds, and that tail is copied whole at the
    // end. Example: t "abcab", old "abc": after the match at 0, i is 3 with two bytes left, so
    // "ab" is appended untouched.
    while (t.size() - i >= old.size()) {
        // A match is tried only at character starts, because i moves only by a whole match or a
        // whole character.
        if (t.mid(i, old.size()) == old) {
            out += repl;
            i += old.size();
        } else {
            // A byte at or above 0x80 with a byte after it starts a two-byte character. Both bytes
            // are copied together, so the second is never tried as a match start; a high byte that
            // is last counts as one.
            const qsizetype w = uchar(t[i]) >= 0x80 && i + 1 < t.size() ? 2 : 1;
            out += t.mid(i, w);
            i += w;
        }
    }
    // Appends the bytes the loop left because they were shorter than old.
    return out + t.mid(i);
}

// A random text of up to max bytes over a few bytes that make matches,
// lead bytes and letters likely.
Text randomText(QRandomGenerator& rng, int max) {
    // ASCII letters of both cases, a dot and high bytes that act as lead bytes, so random draws
    // often form double-byte characters and matches.
    static const char bytes[] = {'a', 'A', '.', '\x81', '\xB0', '\xD6', '\xD0', 'b'};
    Text t;
    // The length is drawn from 0 to max inclusive, so empty texts and empty patterns come up
    // regularly.
    for (int i = int(rng.bounded(max + 1)); i > 0; --i) t += bytes[rng.bounded(int(sizeof bytes))];
    return t;
}
}  // namespace

// Table-driven Qt Test cases: each _data slot declares columns and adds rows, and the slot of the
// same name fetches each row in turn and checks one routine.
class TestByteOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lengthCountsBytes() {
        // Seven, not five: each of the two Chinese characters counts as two bytes.
        QCOMPARE(ByteLength(lit("abc中文")), 7);
        QCOMPARE(ByteLength(Text()), 0);
    }

    void slices_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<Text>("text");
        // a is the count for left and right and the start for mid; b is the mid count and is
        // unused by the other two.
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<Text>("expected");
        QTest::newRow("left part") << "left" << Text("abcde") << qint64(2) << qint64(0) << Text("ab");
        QTest::newRow("left all") << "left" << Text("abc") << qint64(3) << qint64(0) << Text("abc");
        QTest::newRow("left beyond") << "left" << Text("abc") << qint64(99) << qint64(0) << Text("abc");
        QTest::newRow("left zero") << "left" << Text("abc") << qint64(0) << qint64(0) << Text();
        // A negative count gives an empty result rather than counting from the other end.
        QTest::newRow("left negative") << "left" << Text("abc") << qint64(-1) << qint64(0) << Text();
        // Slices cut by bytes with no regard to characters: three bytes of 中文 keep the first
        // character and only the lead byte of the second.
        QTest::newRow("left cuts bytes") << "left" << lit("中文") << qint64(3) << qint64(0) << lit("中") + "\xCE";
        QTest::newRow("right part") << "right" << Text("abcde") << qint64(2) << qint64(0) << Text("de");
        QTest::newRow("right beyond") << "right" << Text("abc") << qint64(4) << qint64(0) << Text("abc");
        QTest::newRow("right negative") << "right" << Text("abc") << qint64(-2) << qint64(0) << Text();
        // The largest qint64 count is clamped to the text size and returns the whole text.
        QTest::newRow("right huge") << "right" << Text("abc") << std::numeric_limits<qint64>::max() << qint64(0)
                                    << Text("abc");
        QTest::newRow("mid") << "mid" << Text("abcde") << qint64(2) << qint64(3) << Text("bcd");
        // Positions start at 1: start 3 with count 5 on "abc" takes the last byte and stops at the
        // end.
        QTest::newRow("mid cut at end") << "mid" << Text("abc") << qint64(3) << qint64(5) << Text("c");
        QTest::newRow("mid past end") << "mid" << Text("abc") << qint64(4) << qint64(1) << Text();
        // A start of 0 is not treated as 1 and gives an empty result.
        QTest::newRow("mid start 0") << "mid" << Text("abc") << qint64(0) << qint64(2) << Text();
        QTest::newRow("mid count 0") << "mid" << Text("abc") << qint64(1) << qint64(0) << Text();
        QTest::newRow("mid huge count") << "mid" << Text("abc") << qint64(2) << std::numeric_limits<qint64>::max()
                                        << Text("bc");
    }
    void slices() {
        QFETCH(QString, op);
        QFETCH(Text, text);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(Text, expected);
        const Text got = op == "left" ? ByteLeft(text, a) : op == "right" ? ByteRight(text, a) : ByteMid(text, a, b);
        QCOMPARE(got, expected);
    }

    void firstByteCodeIsSigned() {
        // The first byte is read as a signed char: 0xD6 becomes 214 − 256 = −42, 0xFF becomes −1,
        // 0x80 becomes −128, and an empty text gives 0.
        QCOMPARE(FirstByteCode(Text()), 0);
        QCOMPARE(FirstByteCode(Text("a")), 97);
        QCOMPARE(FirstByteCode(lit("中")), int(0xD6) - 256);
        QCOMPARE(FirstByteCode(Text("\xFF")), -1);
        QCOMPARE(FirstByteCode(Text("\x80")), -128);
    }

    void find_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("pattern");
        // start is a 1-based byte position, and results are 1-based byte positions, with -1 for no
        // match.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("expected");
        QTest::newRow("case significant") << Text("abc") << Text("B") << qint64(1) << false << -1;
        QTest::newRow("ignore case") << Text("abc") << Text("B") << qint64(1) << true << 2;
        QTest::newRow("ignore case upper text") << Text("xYZ") << Text("yz") << qint64(1) << true << 2;
        QTest::newRow("empty pattern") << Text("abc") << Text() << qint64(1) << false << 1;
        // An empty pattern is reported at position 1 even when the search starts at 3, but a start
        // past the end gives -1.
        QTest::newRow("empty pattern later start") << Text("abc") << Text() << qint64(3) << false << 1;
        // An empty text gives -1 even for an empty pattern.
        QTest::newRow("empty in empty") << Text() << Text() << qint64(1) << false << -1;
        QTest::newRow("empty pattern past end") << Text("abc") << Text() << qint64(4) << false << -1;
        QTest::newRow("start past end") << Text("abc") << Text("c") << qint64(4) << false << -1;
        QTest::newRow("start at last") << Text("abc") << Text("c") << qint64(3) << false << 3;
        // A start below 1 is raised to 1.
        QTest::newRow("start below 1") << Text("abc") << Text("a") << qint64(-5) << false << 1;
        QTest::newRow("start skips earlier") << Text("abab") << Text("ab") << qint64(2) << false << 3;
        QTest::newRow("pattern longer") << Text("ab") << Text("abc") << qint64(1) << false << -1;
        // Positions are in bytes: a and b are bytes 1 and 2 and 中 is bytes 3–4, so 文c begins at
        // byte 5.
        QTest::newRow("chinese") << lit("ab中文cd") << lit("文c") << qint64(1) << false << 5;
        // The A of 81 41 is a second byte and is never a match start, even with case ignored.
        QTest::newRow("never at a second byte") << kLeadA << Text("A") << qint64(1) << false << -1;
        QTest::newRow("second byte, ignore case") << kLeadA << Text("a") << qint64(1) << true << -1;
        // The standalone A after the double-byte character sits at byte 3.
        QTest::newRow("after the double-byte one") << kLeadA + "A" << Text("A") << qint64(1) << false << 3;
        // A pattern that spans a character boundary must start on a first byte.
        QTest::newRow("span from a second byte") << Text("\x81\x41\x42") << Text("AB") << qint64(1) << false << -1;
        // The folding covers every byte compared, second bytes included.
        QTest::newRow("folds second bytes") << kLeadA << kLeadLowerA << qint64(1) << true << 1;
        QTest::newRow("no fold without flag") << kLeadA << kLeadLowerA << qint64(1) << false << -1;
        // Characters are counted from the start of the text, not from start.
        QTest::newRow("start inside a character") << kLeadA + "A" << Text("A") << qint64(2) << false << 3;
        // A high byte at the very end has nothing to pair with, so it is matched as itself at byte
        // 2.
        QTest::newRow("lone last lead byte") << Text("a\x81") << Text("\x81") << qint64(1) << false << 2;
    }
    void find() {
        QFETCH(Text, text);
        QFETCH(Text, pattern);
        QFETCH(qint64, start);
        QFETCH(bool, ignoreCase);
        QFETCH(int, expected);
        QCOMPARE(ByteFind(text, pattern, start, ignoreCase), expected);
    }

    void findLast_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("expected");
        // ByteFindLast returns the 1-based position of the last match: in a.b.c the second dot is
        // at byte 4.
        QTest::newRow("last dot") << Text("a.b.c") << Text(".") << false << 4;
        QTest::newRow("no dot") << Text("abc") << Text(".") << false << -1;
        // Overlapping matches count: the last "aa" in "aaa" starts at byte 2.
        QTest::newRow("overlapping") << Text("aaa") << Text("aa") << false << 2;
        // An empty pattern gives position 1, while an empty text gives -1.
        QTest::newRow("empty pattern") << Text("abc") << Text() << false << 1;
        QTest::newRow("empty text") << Text() << Text() << false << -1;
        QTest::newRow("ignore case") << Text("AxA") << Text("a") << true << 3;
        // The A inside 81 41 is skipped, so the last match is the leading A at byte 1.
        QTest::newRow("never at a second byte") << Text("A") + kLeadA << Text("A") << false << 1;
        // 81 2E: the dot is the second byte of a double-byte character.
        QTest::newRow("dot as second byte") << Text("a.b\x81.") << Text(".") << false << 2;
    }
    void findLast() {
        QFETCH(Text, text);
        QFETCH(Text, pattern);
        QFETCH(bool, ignoreCase);
        QFETCH(int, expected);
        QCOMPARE(ByteFindLast(text, pattern, ignoreCase), expected);
    }

    void replace_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("old");
        QTest::addColumn<Text>("repl");
        QTest::addColumn<Text>("expected");
        // Case is significant: only the lower-case a's are replaced.
        QTest::newRow("case significant") << Text("aAa") << Text("a") << Text("b") << Text("bAb");
        // Scanning resumes after each replacement, so overlapping matches are not replaced: "aaa"
        // with "aa" gives b followed by the leftover a.
        QTest::newRow("left to right, no overlap") << Text("aaa") << Text("aa") << Text("b") << Text("ba");
        QTest::newRow("empty old") << Text("abc") << Text() << Text("x") << Text("abc");
        QTest::newRow("empty text") << Text() << Text("a") << Text("x") << Text();
        QTest::newRow("delete") << Text("a-b-c") << Text("-") << Text() << Text("abc");
        // Inserted text is not scanned again, so a replacement that contains old does not cascade.
        QTest::newRow("repl holds old") << Text("ab") << Text("a") << Text("aa") << Text("aab");
        QTest::newRow("chinese") << lit("第1集第2集") << lit("集") << lit("话") << lit("第1话第2话");
        // The A that is the second byte of 81 41 stays, and only the standalone A is replaced.
        QTest::newRow("not at a second byte") << kLeadA + "A" << Text("A") << Text("x") << kLeadA + "x";
        // A tail shorter than old is copied as it stands.
        QTest::newRow("tail shorter than old") << Text("abcab") << Text("abc") << Text("X") << Text("Xab");
    }
    void replace() {
        QFETCH(Text, text);
        QFETCH(Text, old);
        QFETCH(Text, repl);
        QFETCH(Text, expected);
        QCOMPARE(ReplaceText(text, old, repl), expected);
    }

    // Random texts, patterns and replacements, lead bytes everywhere.
    void replaceAgreesWithTheStepByStepWalk() {
        // The fixed seed makes the 200000 cases the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator rng(515);
        for (int i = 0; i < 200000; ++i) {
            const Text t = randomText(rng, 12), old = randomText(rng, 3), repl = randomText(rng, 3);
            const Text got = ReplaceText(t, old, repl);
            // On a mismatch the three inputs are printed in hex, since they contain bytes that do
            // not print.
            if (got != replaceStepByStep(t, old, repl))
                QFAIL(qPrintable(QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromLatin1(t.toHex()), QString::fromLatin1(old.toHex()),
                                          QString::fromLatin1(repl.toHex()))));
        }
    }

    void split_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("delimiter");
        QTest::addColumn<QByteArrayList>("expected");
        // An empty text yields no pieces at all, but an empty delimiter yields the whole text as
        // one piece.
        QTest::newRow("empty text") << Text() << Text(",") << QByteArrayList{};
        QTest::newRow("empty delimiter") << Text("a,b") << Text() << QByteArrayList{"a,b"};
        QTest::newRow("inner empty piece") << Text("a\r\n\r\nb") << Text("\r\n") << QByteArrayList{"a", "", "b"};
        // A trailing delimiter adds no empty last piece. A leading one gives an empty first piece,
        // and a doubled inner one gives an empty middle piece.
        QTest::newRow("trailing delimiter") << Text("a\r\nb\r\n") << Text("\r\n") << QByteArrayList{"a", "b"};
        QTest::newRow("leading delimiter") << Text("\\a") << Text("\\") << QByteArrayList{"", "a"};
        // A text that is only the delimiter gives a single empty piece.
        QTest::newRow("only delimiter") << Text(",") << Text(",") << QByteArrayList{""};
        QTest::newRow("no delimiter") << Text("abc") << Text(",") << QByteArrayList{"abc"};
        // Only the lower-case x splits.
        QTest::newRow("case significant") << Text("aXbxc") << Text("x") << QByteArrayList{"aXb", "c"};
        // 5C is '\': the second byte of 81 5C must not split a path.
        QTest::newRow("not at a second byte")
            << Text("a\\\x81\\b\\c") << Text("\\") << QByteArrayList{"a", "\x81\\b", "c"};
    }
    void split() {
        QFETCH(Text, text);
        QFETCH(Text, delimiter);
        QFETCH(QByteArrayList, expected);
        QCOMPARE(SplitText(text, delimiter), expected);
    }

    void asciiCase_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("upper");
        QTest::addColumn<Text>("lower");
        QTest::newRow("ascii") << Text("aZ09.-_") << Text("AZ09.-_") << Text("az09.-_");
        QTest::newRow("empty") << Text() << Text() << Text();
        // Only single-byte letters change case, and the Chinese characters pass through.
        QTest::newRow("chinese untouched") << lit("中a文B") << lit("中A文B") << lit("中a文b");
        // Second bytes with the value of a letter stay as they are.
        QTest::newRow("second byte letter") << kLeadLowerA + "a" << kLeadLowerA + "A" << kLeadLowerA + "a";
        QTest::newRow("second byte capital") << kLeadA + "A" << kLeadA + "A" << kLeadA + "a";
        // A high byte at the end has no second byte, is not a letter, and stays as it is.
        QTest::newRow("lone last byte") << Text("a\xC1") << Text("A\xC1") << Text("a\xC1");
    }
    void asciiCase() {
        QFETCH(Text, text);
        QFETCH(Text, upper);
        QFETCH(Text, lower);
        QCOMPARE(ToUpperAscii(text), upper);
        QCOMPARE(ToLowerAscii(text), lower);
    }

    void toInteger_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("expected");
        // Leading blanks are skipped, then an optional sign and digits are read up to the first
        // non-digit. No digits gives 0.
        QTest::newRow("leading blank") << Text(" 42") << 42;
        QTest::newRow("stops at letter") << Text("-3x") << -3;
        QTest::newRow("empty") << Text() << 0;
        QTest::newRow("digits then letters") << Text("12abc") << 12;
        QTest::newRow("no digits") << Text("abc") << 0;
        QTest::newRow("plus") << Text("+7") << 7;
        QTest::newRow("sign alone") << Text("-") << 0;
        // Only one sign is taken: a second sign, or a blank after the sign, leaves no digits and
        // gives 0.
        QTest::newRow("two signs") << Text("+-1") << 0;
        QTest::newRow("tab and newline") << Text("\t\r\n 9") << 9;
        QTest::newRow("blank after sign") << Text("- 5") << 0;
        QTest::newRow("leading zeros") << Text("007") << 7;
        // Full-width digits, signs and the ideographic space are read like their ASCII forms and
        // can mix with ASCII digits.
        QTest::newRow("full-width digits") << lit("１２") << 12;
        QTest::newRow("full-width minus") << lit("－５") << -5;
        QTest::newRow("full-width plus") << lit("＋８") << 8;
        QTest::newRow("ideographic space") << lit("　３") << 3;
        QTest::newRow("mixed widths") << lit("1２3") << 123;
        // A full-width letter ends the number just as an ASCII letter does.
        QTest::newRow("full-width letter stops") << lit("４Ａ") << 4;
        // A Chinese character before any digit ends the read at once, giving 0.
        QTest::newRow("chinese first") << lit("第2") << 0;
        // The 32 of 81 32 is a second byte, not a digit.
        QTest::newRow("digit as second byte") << Text("1\x81\x32") << 1;
        // The int limits themselves are read exactly.
        QTest::newRow("largest") << Text("2147483647") << std::numeric_limits<int>::max();
        QTest::newRow("smallest") << Text("-2147483648") << std::numeric_limits<int>::min();
    }
    void toInteger() {
        QFETCH(Text, text);
        QFETCH(int, expected);
        QCOMPARE(ToInteger(text), expected);
        // Every row must give the same value through both widths.
        QCOMPARE(ToInteger64(text), qint64(expected));
    }

    void toInteger64DoesNotWrap() {
        QCOMPARE(ToInteger64(Text("9999999999")), Q_INT64_C(9999999999));
        QCOMPARE(ToInteger64(Text("-9223372036854775808")), std::numeric_limits<qint64>::min());
        // Values beyond the 64-bit range are held at the nearest limit in either direction.
        QCOMPARE(ToInteger64(Text("99999999999999999999")), std::numeric_limits<qint64>::max());
        QCOMPARE(ToInteger64(Text("-99999999999999999999")), std::numeric_limits<qint64>::min());
        // Beyond 32 bits the narrow reading holds at its limit rather than wrapping.
        QCOMPARE(ToInteger(Text("4294967297")), std::numeric_limits<int>::max());
    }

    void integerToText_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<Text>("expected");
        QTest::newRow("zero") << qint64(0) << Text("0");
        QTest::newRow("positive") << qint64(1234) << Text("1234");
        QTest::newRow("negative") << qint64(-5) << Text("-5");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << Text("-9223372036854775808");
    }
    void integerToText() {
        QFETCH(qint64, value);
        QFETCH(Text, expected);
        QCOMPARE(ToText(value), expected);
        // The int overload is checked only where the value fits in an int, so the qint64 minimum
        // tests only the wide form.
        if (value == qint64(int(value))) QCOMPARE(ToText(int(value)), expected);
    }

    void realToText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<Text>("expected");
        // A double with no fractional part prints without a decimal point.
        QTest::newRow("integral") << 17.0 << Text("17");
        QTest::newRow("half") << 8.5 << Text("8.5");
        QTest::newRow("zero") << 0.0 << Text("0");
        // Negative zero prints without a sign.
        QTest::newRow("negative zero") << -0.0 << Text("0");
        QTest::newRow("negative") << -2.25 << Text("-2.25");
        // 0.1 + 0.2 is 0.30000000000000004 in binary. The output keeps few enough digits to hide
        // that and print 0.3.
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << Text("0.3");
        // At most 13 significant digits are kept: 1/3 gives thirteen 3s, and 2/3 rounds its last
        // kept digit up to 7.
        QTest::newRow("third") << 1.0 / 3 << Text("0.3333333333333");
        QTest::newRow("rounds up") << 2.0 / 3 << Text("0.6666666666667");
        QTest::newRow("thirteen digits") << 1234567.890123 << Text("1234567.890123");
        // 12345678.9012345 has more than thirteen significant digits, and rounding at the
        // thirteenth leaves 12345678.90123.
        QTest::newRow("fourteenth digit rounded") << 12345678.9012345 << Text("12345678.90123");
        QTest::newRow("large integral") << 1e15 << Text("1000000000000000");
        // Large values also keep 13 significant digits, with zeros in place of the rest:
        // 1234567890123456 becomes 1234567890123000.
        QTest::newRow("large cut") << 1234567890123456.0 << Text("1234567890123000");
        // Small values print in plain decimal, not in exponent form.
        QTest::newRow("small") << 0.000125 << Text("0.000125");
        // Rounding to 13 digits can carry into a new integer: 9.99999999999999 becomes 10.
        QTest::newRow("rounds to ten") << 9.99999999999999 << Text("10");
    }
    void realToText() {
        QFETCH(double, value);
        QFETCH(Text, expected);
        QCOMPARE(ToText(value), expected);
    }
};

// Runs the test slots under a QCoreApplication-based main, with no GUI.
QTEST_GUILESS_MAIN(TestByteOps)
#include "test_byteops.moc"
