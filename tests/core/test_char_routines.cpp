// The character routines of TextScript: counts in UTF-16 code units of the
// decoded text, the clamping and negative counts of the script library, the
// fallbacks without a host, and no half characters in any result.
#include <QStringDecoder>
#include <QtTest>
#include <limits>

#include "text/TextScript.h"

using namespace kelmora;

namespace {
// The int extremes, used as starts and counts so the rows cover clamping at both ends.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Every result must be a well-formed text: it decodes without error and
// encodes back to the same bytes. A fresh decoder each time, so that no
// earlier text's error can linger.
bool wellFormed(const Text& t) {
    // The Stateless flag keeps the decoder from carrying an incomplete trailing sequence over as
    // saved state.
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    const QString s = decoder.decode(t);
    // Both checks are needed: the error flag catches bytes that do not decode, and the round trip
    // catches bytes that decode but encode back differently.
    return !decoder.hasError() && fromUnicode(s) == t;
}
}  // namespace

// Counts and positions here are UTF-16 units of the decoded text, not the byte positions that
// ByteOps uses.
class TestCharRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void length_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << Text() << 0;
        // Five: abc plus two Chinese characters of one unit each, although each takes two bytes.
        QTest::newRow("mixed") << lit("abc中文") << 5;
        // A character outside the BMP counts as two units, a surrogate pair.
        QTest::newRow("emoji is two units") << lit("😀") << 2;
        QTest::newRow("hangul") << lit("한국어") << 3;
    }
    void length() {
        QFETCH(Text, text);
        QFETCH(int, expected);
        QCOMPARE(CharLength(text), expected);
    }

    void find_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("pattern");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<int>("expected");
        // CharFind returns a 1-based unit position: a, b and 中 are units 1–3, so 文c begins at 4.
        QTest::newRow("chinese") << lit("ab中文cd") << lit("文c") << 0 << false << 4;
        QTest::newRow("case significant") << Text("ABC") << Text("b") << 0 << false << -1;
        // lowerCase lowers both the text and the pattern, so the match works whichever side holds
        // the capitals.
        QTest::newRow("lower case") << Text("ABC") << Text("b") << 0 << true << 2;
        QTest::newRow("pattern lowered too") << Text("abc") << Text("BC") << 0 << true << 2;
        QTest::newRow("empty pattern") << Text("abc") << Text() << 0 << false << 1;
        // An empty pattern in an empty text is found at 1, unlike ByteFind, which gives -1.
        QTest::newRow("empty in empty") << Text() << Text() << 0 << false << 1;
        QTest::newRow("empty text") << Text() << Text("x") << 0 << false << -1;
        // Starts of 0 and 1 both search from the first unit, and a negative start, down to kMin,
        // acts the same way.
        QTest::newRow("start 1 as 0") << Text("abc") << Text("a") << 1 << false << 1;
        QTest::newRow("start skips") << Text("abca") << Text("a") << 2 << false << 4;
        QTest::newRow("start at last") << Text("abc") << Text("c") << 3 << false << 3;
        QTest::newRow("start past end") << Text("abc") << Text("c") << 4 << false << -1;
        QTest::newRow("negative start") << Text("abc") << Text("a") << -5 << false << 1;
        // For an empty pattern a start past the end is clamped to length + 1, giving 4 on abc. A
        // non-empty pattern past the end gives -1.
        QTest::newRow("empty at clamped end") << Text("abc") << Text() << 99 << false << 4;
        // An empty pattern is found right at the start it is given.
        QTest::newRow("empty at middle") << Text("abc") << Text() << 3 << false << 3;
        QTest::newRow("smallest start") << Text("abc") << Text("b") << kMin << false << 2;
        QTest::newRow("largest start") << Text("abc") << Text() << kMax << false << 4;
        // The emoji takes units 1 and 2, so x is at 3.
        QTest::newRow("after emoji") << lit("😀x") << Text("x") << 0 << false << 3;
        // 81 41 and 81 61 are different characters: lowering leaves them alone.
        QTest::newRow("second byte not lowered") << Text("\x81\x41") << Text("\x81\x61") << 0 << true << -1;
        // The A of 81 41 is part of one decoded character and cannot match on its own.
        QTest::newRow("no match at second byte") << Text("\x81\x41") << Text("A") << 0 << false << -1;
        // x is unit 1, so the double-byte character is found at 2 even with lowering on.
        QTest::newRow("double-byte with lowering") << Text("x\x81\x41") << Text("\x81\x41") << 0 << true << 2;
    }
    void find() {
        QFETCH(Text, text);
        QFETCH(Text, pattern);
        QFETCH(int, start);
        QFETCH(bool, lowerCase);
        QFETCH(int, expected);
        QCOMPARE(CharFind(text, pattern, start, lowerCase), expected);
    }

    void left_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<Text>("expected");
        QTest::newRow("beyond") << Text("abcde") << 7 << Text("abcde");
        QTest::newRow("exact") << Text("abcde") << 5 << Text("abcde");
        QTest::newRow("part") << Text("abcde") << 2 << Text("ab");
        QTest::newRow("zero") << Text("abcde") << 0 << Text();
        // A negative n keeps all but |n| characters: -2 on abcde keeps abc, and at or below minus
        // the length nothing is left.
        QTest::newRow("all but two") << Text("abcde") << -2 << Text("abc");
        QTest::newRow("all but four") << Text("abcde") << -4 << Text("a");
        QTest::newRow("minus length") << Text("abcde") << -5 << Text();
        QTest::newRow("below minus length") << Text("abcde") << -9 << Text();
        QTest::newRow("chinese") << lit("中文名字") << 3 << lit("中文名");
        QTest::newRow("chinese negative") << lit("中文名字") << -1 << lit("中文名");
        // The extremes clamp: kMax gives the whole text and kMin gives nothing.
        QTest::newRow("largest") << Text("ab") << kMax << Text("ab");
        QTest::newRow("smallest") << Text("ab") << kMin << Text();
        QTest::newRow("empty text") << Text() << 3 << Text();
    }
    void left() {
        QFETCH(Text, text);
        QFETCH(int, n);
        QFETCH(Text, expected);
        QCOMPARE(CharLeft(text, n), expected);
    }

    void right_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<Text>("expected");
        QTest::newRow("last two") << Text("abcde") << 2 << Text("de");
        QTest::newRow("zero") << Text("abcde") << 0 << Text();
        // Zero, negative counts and an empty text all give nothing.
        QTest::newRow("negative") << Text("abcde") << -1 << Text();
        QTest::newRow("exact") << Text("abcde") << 5 << Text("abcde");
        // Counts past the length wrap: for L = 5, n = 6 gives the last n − L = 1 character, n = 9
        // gives bcde, and n = 2L gives the whole text. Beyond 2L the result stays the whole text.
        QTest::newRow("L+1 gives the last one") << Text("abcde") << 6 << Text("e");
        QTest::newRow("L+2") << Text("abcde") << 7 << Text("de");
        QTest::newRow("2L-1") << Text("abcde") << 9 << Text("bcde");
        QTest::newRow("2L") << Text("abcde") << 10 << Text("abcde");
        QTest::newRow("beyond 2L") << Text("abcde") << 12 << Text("abcde");
        QTest::newRow("chinese") << lit("中文名字") << 2 << lit("名字");
        // L is 4 here, so n = 5 gives one character.
        QTest::newRow("chinese L+1") << lit("中文名字") << 5 << lit("字");
        QTest::newRow("largest") << Text("ab") << kMax << Text("ab");
        QTest::newRow("smallest") << Text("ab") << kMin << Text();
        QTest::newRow("empty text") << Text() << 1 << Text();
    }
    void right() {
        QFETCH(Text, text);
        QFETCH(int, n);
        QFETCH(Text, expected);
        QCOMPARE(CharRight(text, n), expected);
    }

    void replace_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("count");
        QTest::addColumn<Text>("replacement");
        QTest::addColumn<Text>("expected");
        // pos is 1-based and count is in characters: from position 2, the three characters bcd
        // become X.
        QTest::newRow("middle") << Text("abcdef") << 2 << 3 << Text("X") << Text("aXef");
        // A count of 0 inserts before pos without removing anything.
        QTest::newRow("insert") << Text("abcdef") << 3 << 0 << Text("X") << Text("abXcdef");
        QTest::newRow("through the end") << Text("abcdef") << 5 << 10 << Text() << Text("abcd");
        // A pos past the end leaves the text unchanged.
        QTest::newRow("past the end") << Text("abc") << 4 << 1 << Text("X") << Text("abc");
        // pos 0, like a negative pos, acts as 1.
        QTest::newRow("pos 0 as 1") << Text("abcdef") << 0 << 2 << Text() << Text("cdef");
        QTest::newRow("negative pos") << Text("abcdef") << -3 << 1 << Text("X") << Text("Xbcdef");
        // An empty text stays empty even when a replacement is given.
        QTest::newRow("empty text") << Text() << 1 << 1 << Text("X") << Text();
        QTest::newRow("counts characters") << lit("中文名字") << 2 << 2 << Text() << lit("中字");
        QTest::newRow("last character") << Text("abc") << 3 << 1 << Text("Z") << Text("abZ");
        // Replacing every character leaves only the replacement.
        QTest::newRow("whole text") << Text("abc") << 1 << 3 << lit("新") << lit("新");
        // A negative count repeats the tail, as the right-hand table says.
        QTest::newRow("negative count") << Text("abcdef") << 2 << -1 << Text("X") << Text("aXabcdef");
        // These rows agree with the right-hand rule: after a and X comes CharRight of 5 − count
        // characters. Count −1 asks for 6 and gets all of abcdef, kMax asks for a negative count
        // and gets nothing, and kMin asks beyond 2L and gets the whole text.
        QTest::newRow("largest count") << Text("abcdef") << 2 << kMax << Text("X") << Text("aX");
        QTest::newRow("smallest count") << Text("abcdef") << 2 << kMin << Text("X") << Text("aXabcdef");
        QTest::newRow("largest pos") << Text("abc") << kMax << 1 << Text("X") << Text("abc");
    }
    void replace() {
        QFETCH(Text, text);
        QFETCH(int, pos);
        QFETCH(int, count);
        QFETCH(Text, replacement);
        QFETCH(Text, expected);
        QCOMPARE(ReplaceChars(text, pos, count, replacement), expected);
    }

    // A count that falls between the two halves of a character outside the
    // BMP drops the half: the result is always a well-formed text.
    void halfCharactersAreDropped_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<Text>("replacement");
        QTest::addColumn<Text>("expected");
        // The name is 😀 party.png: 😀 is units 1 and 2.
        QTest::newRow("left 1") << "left" << 1 << 0 << Text() << Text();
        // -11 keeps all but eleven of the twelve units. The one unit left is the high half, so it
        // is dropped and nothing remains.
        QTest::newRow("left -11") << "left" << -11 << 0 << Text() << Text();
        // Two units hold the whole emoji, so it is kept.
        QTest::newRow("left 2") << "left" << 2 << 0 << Text() << lit("😀");
        // Eleven units would start on the low half, which is dropped, leaving the text from the
        // space onward.
        QTest::newRow("right 11") << "right" << 11 << 0 << Text() << Text(" party.png");
        // 23 is 2L − 1, which by the wrap asks for 11 units, the same cut as above.
        QTest::newRow("right 23 (2L-1)") << "right" << 23 << 0 << Text() << Text(" party.png");
        QTest::newRow("right 12") << "right" << 12 << 0 << Text() << lit("😀 party.png");
        // Replacing either half removes the whole pair, because the half left over cannot stand
        // alone.
        QTest::newRow("replace the high half") << "replace" << 1 << 1 << Text("_") << Text("_ party.png");
        QTest::newRow("replace the low half") << "replace" << 2 << 1 << Text("_") << Text("_ party.png");
        // Inserting at 2 leaves one half on each side of the insert, and both halves are dropped.
        QTest::newRow("insert between halves") << "replace" << 2 << 0 << Text("_") << Text("_ party.png");
        // Inserting nothing between the halves: they meet again in the joined
        // text, which is the name itself, as the library gives it.
        QTest::newRow("insert nothing between halves") << "replace" << 2 << 0 << Text() << lit("😀 party.png");
        // Removing the space after the pair cuts nothing.
        QTest::newRow("remove after the pair") << "replace" << 3 << 1 << Text() << lit("😀party.png");
    }
    void halfCharactersAreDropped() {
        QFETCH(QString, routine);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(Text, replacement);
        QFETCH(Text, expected);
        const Text name = lit("😀 party.png");
        // Checks the unit count every row depends on: two for the emoji plus ten for " party.png".
        QCOMPARE(CharLength(name), 12);
        const Text got = routine == "left"    ? CharLeft(name, a)
                         : routine == "right" ? CharRight(name, a)
                                              : ReplaceChars(name, a, b, replacement);
        QCOMPARE(got, expected);
        // Besides matching its row, every result must pass wellFormed, so no row can expect a text
        // that holds a lone half.
        QVERIFY(wellFormed(got));
    }
};

QTEST_GUILESS_MAIN(TestCharRoutines)
#include "test_char_routines.moc"
