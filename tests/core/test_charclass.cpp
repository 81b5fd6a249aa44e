// Character classes, the keep and drop filters, and the pinyin table.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include "text/ByteOps.h"
#include "text/CharClass.h"
#include "text/PinyinTable.h"

using namespace kelmora;

// Lets CharClass values go into QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(kelmora::CharClass)

namespace {

// Wraps a C string of bytes as a Text, for rows written as ASCII or byte escapes.
Text raw(const char* bytes) { return Text(bytes); }

// Positional builder for the five keep flags. pinyin and initials default to off.
KeepOptions keep(bool letters, bool digits, bool symbols, bool pinyin = false, bool initials = false) {
    KeepOptions o;
    o.letters = letters;
    o.digits = digits;
    o.symbols = symbols;
    o.pinyin = pinyin;
    o.initials = initials;
    return o;
}

// Positional builder for the four drop flags, in the order letters, hanzi, digits, symbols.
DropOptions drop(bool letters, bool hanzi, bool digits, bool symbols) {
    DropOptions o;
    o.letters = letters;
    o.hanzi = hanzi;
    o.digits = digits;
    o.symbols = symbols;
    return o;
}

// The cells of the area as two-byte texts.
Text cellText(int row, int col) {
    // row and col are offsets from the table area's first lead and trail bytes, so (0, 0) is its
    // first cell.
    const char b[2] = {char(pinyin::kFirstLead + row), char(pinyin::kFirstTrail + col)};
    return Text(b, 2);
}

// The character walk written out step by step with the byte operations: the
// reference the filters are held to over arbitrary bytes.
CharClass referenceClass(const Text& ch) {
    // The class comes from the signed first byte. 48–58 covers 0–9 and the colon, which is why ':'
    // counts as a Digit. A negative byte is Hanzi only if it has a first pinyin reading, and
    // anything else that falls through is a Symbol.
    const int c = FirstByteCode(ch);
    if (c >= 48 && c <= 58) return CharClass::Digit;
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122)) return CharClass::Letter;
    if (c == 32) return CharClass::Space;
    if (c < 0 && !PinyinReading(ch, 1).isEmpty()) return CharClass::Hanzi;
    return CharClass::Symbol;
}

template <typename Act>
Text referenceWalk(const Text& text, Act act) {
    Text result;
    // a is a 1-based byte position that moves one byte per ASCII character.
    for (qint64 a = 1;; ++a) {
        Text ch = ByteMid(text, a, 1);
        // An empty or high first byte makes the step take two bytes and skip a past the second. At
        // the end the two-byte read is empty too, which stops the walk, and a four-byte emoji is
        // walked as two pairs.
        if (FirstByteCode(ch) <= 0) ch = ByteMid(text, a++, 2);
        if (ch.isEmpty()) return result;
        // The class of each step decides what act appends, and the pieces are joined in order.
        result += act(ch, referenceClass(ch));
    }
}

Text referenceKeep(const Text& text, const KeepOptions& o) {
    return referenceWalk(text, [&](const Text& ch, CharClass c) -> Text {
        // Space is never kept. A Hanzi becomes its capitalised pinyin, or just the first letter of
        // it, or stays as itself, and pinyin takes precedence over initials.
        switch (c) {
        case CharClass::Letter: return o.letters ? ch : Text();
        case CharClass::Digit: return o.digits ? ch : Text();
        case CharClass::Symbol: return o.symbols ? ch : Text();
        case CharClass::Hanzi:
            if (o.pinyin) return PinyinCapitalize(ch);
            if (o.initials) return ByteLeft(PinyinCapitalize(ch), 1);
            return ch;
        case CharClass::Space: break;
        }
        return Text();
    });
}

Text referenceDrop(const Text& text, const DropOptions& o) {
    return referenceWalk(text, [&](const Text& ch, CharClass c) -> Text {
        // A character goes only if its class is checked. Space has no flag, so it always stays.
        const bool gone = (o.letters && c == CharClass::Letter) || (o.hanzi && c == CharClass::Hanzi) ||
                          (o.digits && c == CharClass::Digit) || (o.symbols && c == CharClass::Symbol);
        return gone ? Text() : ch;
    });
}

// Radical forms inside the table area that have no reading; tableShape expects each of them among
// the empty cells.
const char* const kRadicals = "丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌呒彡犭夂饣忄丬氵宀辶彐屮纟攵灬礻肀钅疒衤虍";

}  // namespace

// Checks classes, the keep and drop filters and the pinyin table against fixed rows, against the
// reference walk over random texts, and across every table cell.
class TestCharClass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classesOfCharacters_data() {
        QTest::addColumn<Text>("ch");
        QTest::addColumn<CharClass>("cls");
        QTest::newRow("0") << raw("0") << CharClass::Digit;
        QTest::newRow("9") << raw("9") << CharClass::Digit;
        // The colon falls in the digit range 48–58, so it is a Digit, not a Symbol.
        QTest::newRow("colon is a digit") << raw(":") << CharClass::Digit;
        QTest::newRow("slash") << raw("/") << CharClass::Symbol;
        QTest::newRow("semicolon") << raw(";") << CharClass::Symbol;
        QTest::newRow("@") << raw("@") << CharClass::Symbol;
        QTest::newRow("A") << raw("A") << CharClass::Letter;
        QTest::newRow("Z") << raw("Z") << CharClass::Letter;
        QTest::newRow("[") << raw("[") << CharClass::Symbol;
        QTest::newRow("`") << raw("`") << CharClass::Symbol;
        QTest::newRow("a") << raw("a") << CharClass::Letter;
        QTest::newRow("z") << raw("z") << CharClass::Letter;
        QTest::newRow("{") << raw("{") << CharClass::Symbol;
        QTest::newRow("|") << raw("|") << CharClass::Symbol;
        QTest::newRow("}") << raw("}") << CharClass::Symbol;
        QTest::newRow("~") << raw("~") << CharClass::Symbol;
        // DEL and control bytes are Symbols, since only byte 32 is Space.
        QTest::newRow("DEL") << raw("\x7f") << CharClass::Symbol;
        QTest::newRow("control 01") << raw("\x01") << CharClass::Symbol;
        QTest::newRow("control 1F") << raw("\x1f") << CharClass::Symbol;
        QTest::newRow("space") << raw(" ") << CharClass::Space;
        QTest::newRow("中") << lit("中") << CharClass::Hanzi;
        // The first and last cells of the table area both have readings, so both are Hanzi.
        QTest::newRow("齄 last cell") << lit("齄") << CharClass::Hanzi;
        QTest::newRow("啊 first cell") << lit("啊") << CharClass::Hanzi;
        // Full-width forms are double-byte but have no reading, so they are Symbols. So are
        // characters outside the area and radical forms.
        QTest::newRow("full-width A") << lit("Ａ") << CharClass::Symbol;
        QTest::newRow("full-width 1") << lit("１") << CharClass::Symbol;
        QTest::newRow("full-width paren") << lit("（") << CharClass::Symbol;
        QTest::newRow("full-width comma") << lit("，") << CharClass::Symbol;
        QTest::newRow("們 outside the area") << lit("們") << CharClass::Symbol;
        QTest::newRow("亻 radical form") << lit("亻") << CharClass::Symbol;
        // An unassigned cell inside the area has no reading and is a Symbol.
        QTest::newRow("D7FA unassigned") << raw("\xD7\xFA") << CharClass::Symbol;
        // A high byte with nothing after it is a Symbol.
        QTest::newRow("lone 80") << raw("\x80") << CharClass::Symbol;
        QTest::newRow("lone lead B0") << raw("\xB0") << CharClass::Symbol;
        // The first pair of an emoji is a Symbol, and so is the whole emoji.
        QTest::newRow("emoji first pair") << raw("\x94\x39") << CharClass::Symbol;
        QTest::newRow("emoji whole") << lit("😀") << CharClass::Symbol;
    }
    void classesOfCharacters() {
        QFETCH(Text, ch);
        QFETCH(CharClass, cls);
        QCOMPARE(charClassOf(ch), cls);
    }

    void classNames() {
        QCOMPARE(charClassName(CharClass::Digit), lit("数字"));
        QCOMPARE(charClassName(CharClass::Letter), lit("字母"));
        QCOMPARE(charClassName(CharClass::Symbol), lit("符号"));
        QCOMPARE(charClassName(CharClass::Space), lit("空格"));
        QCOMPARE(charClassName(CharClass::Hanzi), lit("文字"));
    }

    void keepFilter_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<KeepOptions>("opts");
        QTest::addColumn<Text>("expected");
        const Text mixed = lit("ab 12中文.x");
        // With pinyin and initials off, Hanzi are kept in every row as they are; only spaces and
        // unchecked classes go.
        QTest::newRow("letters only") << mixed << keep(true, false, false) << lit("ab中文x");
        QTest::newRow("digits only") << mixed << keep(false, true, false) << lit("12中文");
        QTest::newRow("nothing checked") << mixed << keep(false, false, false) << lit("中文");
        QTest::newRow("symbols only") << mixed << keep(false, false, true) << lit("中文.");
        // Spaces are dropped even with every class checked.
        QTest::newRow("space never kept") << raw("a b") << keep(true, true, true) << raw("ab");
        QTest::newRow("pinyin") << lit("中文") << keep(false, false, false, true) << raw("ZhongWen");
        QTest::newRow("initials") << lit("中文") << keep(false, false, false, false, true) << raw("ZW");
        // When both flags are set, full pinyin wins.
        QTest::newRow("pinyin wins over initials")
            << lit("中文") << keep(false, false, false, true, true) << raw("ZhongWen");
        // Only the first reading of each polyphone is used.
        QTest::newRow("first reading of polyphones")
            << lit("行长了和") << keep(false, false, false, true) << raw("XingChangLeHe");
        // The table writes ü as plain u, so 女 and 绿 come out as Nu and Lu.
        QTest::newRow("u for u-umlaut, en")
            << lit("女绿略学嗯") << keep(false, false, false, true) << raw("NuLuLueXueEn");
        QTest::newRow("第01集 pinyin") << lit("第01集") << keep(false, true, false, true) << raw("Di01Ji");
        QTest::newRow("colon via digits") << raw("1:2") << keep(false, true, false) << raw("1:2");
        // The colon goes with digits, not with symbols.
        QTest::newRow("colon not via symbols") << raw("1:2") << keep(false, false, true) << raw("");
        QTest::newRow("braces are symbols") << raw("a{|}~") << keep(false, false, true) << raw("{|}~");
        // Double-byte symbols pass through unchanged when symbols are kept, and pinyin is applied
        // only to characters that have a reading.
        QTest::newRow("full-width and radicals not converted")
            << lit("Ａ（們亻中") << keep(false, false, true, true) << lit("Ａ（們亻Zhong");
        QTest::newRow("full-width and radicals dropped with symbols")
            << lit("Ａ（們亻中") << keep(true, true, false, true) << raw("Zhong");
        QTest::newRow("empty") << raw("") << keep(true, true, true, true) << raw("");
        QTest::newRow("lone high byte kept as symbol") << raw("a\xB0") << keep(true, false, true) << raw("a\xB0");
        QTest::newRow("lone high byte dropped") << raw("a\xB0") << keep(true, false, false) << raw("a");
        // D6 takes the following b as its second byte, so b is never seen as a letter. That pair
        // has no reading, so it is a Symbol, and with symbols off only 1 remains.
        QTest::newRow("high byte takes the next byte") << raw("\xD6"
                                                              "b1")
                                                       << keep(true, true, false) << raw("1");
        // The emoji is kept or dropped as a whole, never by halves.
        QTest::newRow("emoji kept whole") << lit("a😀中b") << keep(true, false, true) << lit("a😀中b");
        QTest::newRow("emoji dropped whole") << lit("a😀中b") << keep(true, false, false, true) << raw("aZhongb");
        // Hangul has no reading, so with symbols off each syllable goes whole.
        QTest::newRow("hangul dropped whole") << lit("한글a") << keep(true, false, false) << raw("a");
    }
    void keepFilter() {
        QFETCH(Text, text);
        QFETCH(KeepOptions, opts);
        QFETCH(Text, expected);
        QCOMPARE(KeepFilter(text, opts), expected);
    }

    void dropFilter_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<DropOptions>("opts");
        QTest::addColumn<Text>("expected");
        const Text name = lit("第01集 abc");
        // Only the checked class goes. The name holds no symbols, so dropping symbols changes
        // nothing.
        QTest::newRow("hanzi") << name << drop(false, true, false, false) << lit("01 abc");
        QTest::newRow("digits") << name << drop(false, false, true, false) << lit("第集 abc");
        QTest::newRow("symbols") << name << drop(false, false, false, true) << name;
        QTest::newRow("letters") << name << drop(true, false, false, false) << lit("第01集 ");
        QTest::newRow("none") << name << drop(false, false, false, false) << name;
        // Spaces have no drop flag and survive every combination.
        QTest::newRow("spaces survive everything") << raw(" a 1 . ") << drop(true, true, true, true) << raw("    ");
        QTest::newRow("colon is a digit") << raw("a:b") << drop(false, false, true, false) << raw("ab");
        // Full-width and radical forms are Symbols: dropping hanzi leaves them, and dropping
        // symbols removes them while 中 stays.
        QTest::newRow("symbol classes kept by hanzi")
            << lit("Ａ（們亻中") << drop(false, true, false, false) << lit("Ａ（們亻");
        QTest::newRow("symbol classes dropped by symbols")
            << lit("Ａ（們亻中") << drop(false, false, false, true) << lit("中");
        QTest::newRow("empty") << raw("") << drop(true, true, true, true) << raw("");
        // A high byte on its own is a Symbol and goes with symbols.
        QTest::newRow("lone high byte is a symbol") << raw("a\xB0") << drop(false, true, false, true) << raw("a");
        QTest::newRow("emoji dropped whole") << lit("照片😀01") << drop(false, false, false, true) << lit("照片01");
        QTest::newRow("emoji kept whole") << lit("照片😀01") << drop(true, true, true, false) << lit("😀");
    }
    void dropFilter() {
        QFETCH(Text, text);
        QFETCH(DropOptions, opts);
        QFETCH(Text, expected);
        QCOMPARE(DropFilter(text, opts), expected);
    }

    // Whatever the options, a filtered valid name stays a valid name.
    void filtersNeverSplitCharacters() {
        // Every non-ASCII character here takes more than one byte, and two of them lie outside the
        // BMP.
        const Text name = lit("😀a1中.한 𠀀Ａ");
        // m runs over all 32 flag combinations, and the drop options use only its low four bits.
        for (int m = 0; m < 32; ++m) {
            const KeepOptions k = keep(m & 1, m & 2, m & 4, m & 8, m & 16);
            const DropOptions d = drop(m & 1, m & 2, m & 4, m & 8);
            for (const Text& out : {KeepFilter(name, k), DropFilter(name, d)}) {
                // A U+FFFD after decoding would mean a split character. The round trip must also
                // give back the same bytes.
                QVERIFY2(!toUnicode(out).contains(QChar(0xFFFD)), out.toHex().constData());
                QCOMPARE(fromUnicode(toUnicode(out)), out);
            }
        }
    }

    // Random texts, valid and not: the filters agree with the step-by-step walk.
    void filtersFollowTheWalk() {
        // Pieces cover every class, an unassigned cell, high bytes on their own and 0xFF, so
        // random joins also produce malformed sequences.
        const QList<Text> pieces = {raw("a"), raw("Z"),  raw("7"),        raw(":"),    raw(" "),    raw("."),
                                    raw("~"), lit("中"), lit("行"),       lit("亻"),   lit("Ａ"),   lit("們"),
                                    lit("😀"), lit("한"), raw("\xD7\xFA"), raw("\x80"), raw("\xB0"), raw("\xFF")};
        // The fixed seed makes every run check the same 20000 texts.
        QRandomGenerator rng(20240611);
        for (int i = 0; i < 20000; ++i) {
            Text t;
            const int parts = int(rng.bounded(8));
            for (int k = 0; k < parts; ++k) {
                // One draw in four appends a random byte, which can pair with a neighbouring byte
                // into a two-byte character of its own.
                if (rng.bounded(4) == 0)
                    t.append(char(rng.bounded(1, 256)));  // any byte but NUL
                else
                    t.append(pieces[int(rng.bounded(pieces.size()))]);
            }
            const int m = int(rng.bounded(32));
            const KeepOptions k = keep(m & 1, m & 2, m & 4, m & 8, m & 16);
            const DropOptions d = drop(m & 1, m & 2, m & 4, m & 8);
            QCOMPARE(KeepFilter(t, k), referenceKeep(t, k));
            QCOMPARE(DropFilter(t, d), referenceDrop(t, d));
        }
    }

    void pinyinReading_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<Text>("expected");
        // n picks the nth reading. Past the last one the result is empty, and n below 1 acts as 1.
        QTest::newRow("中 1") << lit("中") << 1 << raw("zhong");
        QTest::newRow("中 2") << lit("中") << 2 << raw("");
        QTest::newRow("行 0 counts as 1") << lit("行") << 0 << raw("xing");
        QTest::newRow("行 -5 counts as 1") << lit("行") << -5 << raw("xing");
        QTest::newRow("行 2") << lit("行") << 2 << raw("hang");
        QTest::newRow("行 3") << lit("行") << 3 << raw("heng");
        QTest::newRow("行 4") << lit("行") << 4 << raw("");
        QTest::newRow("长 1") << lit("长") << 1 << raw("chang");
        QTest::newRow("长 2") << lit("长") << 2 << raw("zhang");
        QTest::newRow("和 1") << lit("和") << 1 << raw("he");
        QTest::newRow("了 1") << lit("了") << 1 << raw("le");
        QTest::newRow("了 2") << lit("了") << 2 << raw("liao");
        QTest::newRow("嗯") << lit("嗯") << 1 << raw("en");
        QTest::newRow("女") << lit("女") << 1 << raw("nu");
        QTest::newRow("绿") << lit("绿") << 1 << raw("lu");
        QTest::newRow("略") << lit("略") << 1 << raw("lue");
        QTest::newRow("学") << lit("学") << 1 << raw("xue");
        QTest::newRow("国") << lit("国") << 1 << raw("guo");
        QTest::newRow("文") << lit("文") << 1 << raw("wen");
        QTest::newRow("第") << lit("第") << 1 << raw("di");
        QTest::newRow("集") << lit("集") << 1 << raw("ji");
        QTest::newRow("啊 final alone") << lit("啊") << 1 << raw("a");
        QTest::newRow("二 er") << lit("二") << 1 << raw("er");
        // Only the first two bytes are read.
        QTest::newRow("later bytes ignored") << lit("中文abc") << 1 << raw("zhong");
        // ASCII, a single byte and an empty text have no reading.
        QTest::newRow("ascii") << raw("a") << 1 << raw("");
        QTest::newRow("one byte") << raw("\xD6") << 1 << raw("");
        QTest::newRow("empty") << raw("") << 1 << raw("");
        // Lead or trail bytes outside the table area give no reading.
        QTest::newRow("lead below area") << lit("們") << 1 << raw("");
        QTest::newRow("lead above area") << raw("\xF8\xA1") << 1 << raw("");
        QTest::newRow("trail below area") << raw("\xD6\xA0") << 1 << raw("");
        QTest::newRow("trail FF") << raw("\xD6\xFF") << 1 << raw("");
        QTest::newRow("radical 亻") << lit("亻") << 1 << raw("");
        QTest::newRow("emoji") << lit("😀") << 1 << raw("");
    }
    void pinyinReading() {
        QFETCH(Text, text);
        QFETCH(int, n);
        QFETCH(Text, expected);
        QCOMPARE(PinyinReading(text, n), expected);
    }

    void pinyinCapitalize_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("expected");
        // Each two-byte step is replaced by its first reading with a capital first letter.
        QTest::newRow("中") << lit("中") << raw("Zhong");
        QTest::newRow("文") << lit("文") << raw("Wen");
        QTest::newRow("two characters") << lit("中文") << raw("ZhongWen");
        QTest::newRow("three bytes use the first two") << lit("中a") << raw("Zhong");
        // Bytes are paired from the start with no regard to character bounds, so after one ASCII
        // byte the pairs straddle characters.
        QTest::newRow("pairs ignore boundaries") << lit("a中文") << raw("Xing");  // D0 CE is 形
        // The two ASCII bytes form a pair with no reading, and then 中 is a clean pair.
        QTest::newRow("ascii pairs give nothing") << lit("ab中") << raw("Zhong");
        // A pair with no reading adds nothing, and the walk goes on past it.
        QTest::newRow("no reading gives nothing") << lit("亻中") << raw("Zhong");
        QTest::newRow("empty") << raw("") << raw("");
        QTest::newRow("one byte") << raw("\xD6") << raw("");
    }
    void pinyinCapitalize() {
        QFETCH(Text, text);
        QFETCH(Text, expected);
        QCOMPARE(PinyinCapitalize(text), expected);
    }

    // Everyday characters whose most common reading comes first, as Unihan's
    // kMandarin and a second pinyin dictionary both give it (貉: the reading
    // of 一丘之貉), and the words a user meets them in.
    void commonReadingFirst_data() {
        QTest::addColumn<Text>("character");
        QTest::addColumn<Text>("first");
        QTest::addColumn<Text>("other");  // a further reading the cell keeps
        QTest::addColumn<Text>("word");
        QTest::addColumn<Text>("wordPinyin");
        QTest::newRow("簿") << lit("簿") << raw("bu") << raw("bo") << lit("账簿") << raw("ZhangBu");
        QTest::newRow("嚣") << lit("嚣") << raw("xiao") << raw("ao") << lit("喧嚣") << raw("XuanXiao");
        QTest::newRow("栅") << lit("栅") << raw("zha") << raw("shan") << lit("栅栏") << raw("ZhaLan");
        QTest::newRow("牟") << lit("牟") << raw("mou") << raw("mu") << lit("牟利") << raw("MouLi");
        QTest::newRow("貉") << lit("貉") << raw("he") << raw("hao") << lit("一丘之貉") << raw("YiQiuZhiHe");
        QTest::newRow("弹") << lit("弹") << raw("dan") << raw("tan") << lit("子弹") << raw("ZiDan");
        QTest::newRow("呗") << lit("呗") << raw("bei") << raw("bai") << lit("就这样呗") << raw("JiuZheYangBei");
        QTest::newRow("於") << lit("於") << raw("yu") << raw("wu") << lit("於是") << raw("YuShi");
        QTest::newRow("莞") << lit("莞") << raw("guan") << raw("wan") << lit("东莞") << raw("DongGuan");
    }
    void commonReadingFirst() {
        QFETCH(Text, character);
        QFETCH(Text, first);
        QFETCH(Text, other);
        QFETCH(Text, word);
        QFETCH(Text, wordPinyin);
        // The common reading must come first and the other reading must sit in slot 2 or 3. The
        // word must come out as capitalised pinyin both directly and through KeepFilter.
        QCOMPARE(PinyinReading(character, 1), first);
        QVERIFY2(PinyinReading(character, 2) == other || PinyinReading(character, 3) == other, other.constData());
        QCOMPARE(PinyinCapitalize(word), wordPinyin);
        // Appending 01 with digits kept checks that the filter passes the digits through after the
        // converted word.
        QCOMPARE(KeepFilter(word + "01", keep(false, true, false, true)), wordPinyin + "01");
    }

    // 和 keeps he first and its other readings, hu and huo, after it.
    void pinyinFurtherReadings() {
        QCOMPARE(PinyinReading(lit("和"), 1), raw("he"));
        // Comparing the two as a set leaves the order of hu and huo open.
        const QSet<Text> rest{PinyinReading(lit("和"), 2), PinyinReading(lit("和"), 3)};
        QCOMPARE(rest, (QSet<Text>{raw("hu"), raw("huo")}));
        QCOMPARE(PinyinReading(lit("长"), 2), raw("zhang"));
    }

    // The whole table: its counts, its empty cells and the form of every reading.
    void tableShape() {
        // Every valid syllable is each final on its own or an initial joined to a final.
        const QList<QByteArray> initials = QByteArray("zh ch sh b p m f d t n l g k h j q x r z c s y w").split(' ');
        const QList<QByteArray> finals =
            QByteArray(
                "ang eng an ai ao ou er en ei a o e uang iang iong ing ong uai uan iao ian "
                "ui iu ie ue in un ia ua uo i u")
                .split(' ');
        // The counts guard the split strings against a lost or doubled space.
        QCOMPARE(initials.size(), 23);
        QCOMPARE(finals.size(), 32);
        QSet<QByteArray> valid(finals.begin(), finals.end());
        for (const QByteArray& i : initials)
            for (const QByteArray& f : finals) valid.insert(i + f);

        QSet<Text> expectedEmpty;
        // The expected empty cells are D7 FA to D7 FE and the 38 radical forms, 5 + 38 = 43 in
        // all.
        for (int c = 0xFA; c <= 0xFE; ++c) expectedEmpty.insert(Text("\xD7") + char(c));
        const QString radicals = QString::fromUtf8(kRadicals);
        QCOMPARE(radicals.size(), 38);
        for (QChar r : radicals) expectedEmpty.insert(fromUnicode(QString(r)));
        QCOMPARE(expectedEmpty.size(), 43);

        int withReading = 0, polyphones = 0;
        QSet<Text> empty;
        // Every cell of the area is visited, and its readings are read in order until the first
        // empty one, at most three.
        for (int row = 0; row < pinyin::kRows; ++row) {
            for (int col = 0; col < pinyin::kColumns; ++col) {
                const Text cell = cellText(row, col);
                QList<Text> readings;
                for (int n = 1; n <= 3; ++n) {
                    const Text r = PinyinReading(cell, n);
                    if (r.isEmpty()) break;
                    // Each reading must be a valid syllable and appear only once in its cell.
                    QVERIFY2(valid.contains(r), (cell.toHex() + " " + r).constData());
                    QVERIFY2(!readings.contains(r), (cell.toHex() + " repeats " + r).constData());
                    readings.append(r);
                }
                // Every n past the last reading, up to 4, must give nothing, so no reading can
                // hide after a gap.
                for (int n = readings.size() + 1; n <= 4; ++n) QCOMPARE(PinyinReading(cell, n), Text());
                if (readings.isEmpty()) {
                    empty.insert(cell);
                    // A cell with no reading must class as Symbol. One with readings must class as
                    // Hanzi, and its capitalised pinyin, lowered, must equal the first reading.
                    QCOMPARE(charClassOf(cell), CharClass::Symbol);
                } else {
                    ++withReading;
                    if (readings.size() > 1) ++polyphones;
                    QCOMPARE(charClassOf(cell), CharClass::Hanzi);
                    QCOMPARE(PinyinCapitalize(cell).toLower(), readings.first());
                }
            }
        }
        // 6725 cells have readings, and the empty cells must be exactly the expected 43.
        QCOMPARE(withReading, 6725);
        QCOMPARE(empty, expectedEmpty);
        QVERIFY(polyphones > 0);
    }

    // The committed table is what the generator writes (when its source is installed).
    void tableIsCurrent() {
        // KELMORA_SOURCE_DIR gives the source tree. The test skips unless the generator's
        // dependencies are installed there.
        const QString dir = qEnvironmentVariable("KELMORA_SOURCE_DIR") + "/tools/pinyin";
        if (!QFile::exists(dir + "/node_modules/pinyin-pro/package.json"))
            QSKIP("the generator's source is not installed (npm ci in tools/pinyin)");
        QProcess node;
        node.setWorkingDirectory(dir);
        // Runs generate.js --check in that directory. A non-zero exit fails the test with the
        // script's stderr as the message.
        node.start("node", {"generate.js", "--check"});
        // A missing node binary makes the test skip rather than fail.
        if (!node.waitForStarted()) QSKIP("node is not available");
        // Waits up to 60 seconds for the check to finish.
        QVERIFY(node.waitForFinished(60000));
        QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestCharClass)
#include "test_charclass.moc"
