// The byte-level shortcuts of the previews give exactly what the character
// routines give: on every two-byte code, and on random names and markers
// mixing ASCII in both cases, Chinese, two-byte codes whose second byte is a
// letter, four-byte codes, stray bytes and a first byte at the very end;
// with the text host and without it.
#include <QRandomGenerator>
#include <QtTest>
#include <limits>

#include "rules/Marker.h"
#include "rules/SimpleText.h"
#include "text/ByteOps.h"
#include "text/TextScript.h"

using namespace kelmora;

namespace {

// Pieces the random texts are made of.
const QList<QByteArray>& pieces() {
    static const QList<QByteArray> p = {
        "a",
        "A",
        "b",
        "B",
        "z",
        "Z",
        "0",
        "1",
        ":",
        "-",
        "_",
        " ",
        ".",
        lit("中"),
        lit("文"),
        lit("照片"),
        lit("Ａ"),
        lit("們"),
        QByteArray("\xB0\x41"),
        QByteArray("\xB0\x61"),  // second byte 'A' / 'a'
        QByteArray("\x81\x40"),
        QByteArray("\xFE\xFE"),  // the corners of the two-byte area
        lit("😀"),
        lit("한"),  // four-byte codes
        QByteArray("\x80"),
        QByteArray("\xFF"),  // bytes no code begins with
    };
    return p;
}

QByteArray randomText(QRandomGenerator& rng, int maxPieces) {
    QByteArray t;
    const int n = rng.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i) t += pieces()[rng.bounded(int(pieces().size()))];
    if (rng.bounded(12) == 0) t += char(0xB0);  // a first byte at the very end
    return t;
}

// A marker that the name often holds: a piece of it, letter case changed at
// random, or a random text.
QByteArray randomMarker(QRandomGenerator& rng, const QByteArray& name) {
    if (name.isEmpty() || rng.bounded(4) == 0) return randomText(rng, 2);
    const int from = rng.bounded(int(name.size()));
    QByteArray m = name.mid(from, rng.bounded(1, 5));
    for (char& c : m)
        if (rng.bounded(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    return m;
}

// The marker modes as the routines compute them.
int position(const Text& name, const Text& marker) {
    if (ByteFind(name, marker, 1, true) == -1) return -1;
    return CharFind(name, marker, 0, true);
}
std::optional<Text> before(const Text& name, const Text& marker) {
    const int p = position(name, marker);
    if (p == -1) return std::nullopt;
    return CharLeft(name, p - 1);
}
std::optional<Text> after(const Text& name, const Text& marker) {
    const int p = position(name, marker);
    if (p == -1) return std::nullopt;
    return CharRight(name, CharLength(name) - p - CharLength(marker) + 1);
}
std::optional<Text> replaced(const Text& name, const Text& marker, const Text& with) {
    const int p = position(name, marker);
    if (p == -1) return std::nullopt;
    return ReplaceChars(name, p, CharLength(marker), with);
}

const char* show(const QByteArray& t) {
    static QByteArray s;
    s = t.toHex(' ');
    return s.constData();
}

}  // namespace

class TestPreviewShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { CreateTextScript(); }
    void cleanup() { ReleaseTextScript(); }

    void everyTwoByteCodeOfASimpleTextIsOneCharacter() {
        int simple = 0;
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                QByteArray t;
                t.append(char(lead)).append(char(trail));
                if (!IsSimpleText(t)) continue;
                ++simple;
                QVERIFY2(CharLength(t) == 1, show(t));
                QCOMPARE(fromUnicode(toUnicode(t)), t);
                QCOMPARE(SimpleCharCount(t), 1);
            }
        }
        QCOMPARE(simple, 126 * 190);
        for (int b = 0; b < 0x80; ++b) {
            const QByteArray t(1, char(b));
            QVERIFY(IsSimpleText(t));
            QVERIFY2(CharLength(t) == 1, QByteArray::number(b));
        }
        QVERIFY(!IsSimpleText(lit("😀")));
        QVERIFY(!IsSimpleText("\xB0"));
        QVERIFY(!IsSimpleText("a\x80"));
    }

    void shortcutsAgreeWithTheRoutines_data() {
        QTest::addColumn<bool>("withHost");
        QTest::newRow("with the text host") << true;
        QTest::newRow("without it") << false;
    }
    void shortcutsAgreeWithTheRoutines() {
        QFETCH(bool, withHost);
        if (!withHost) ReleaseTextScript();
        QRandomGenerator rng(20240611);
        const int extremes[] = {std::numeric_limits<int>::min(), -1, 0, 1, 2, 3, 5, 9, std::numeric_limits<int>::max()};
        for (int i = 0; i < 20000; ++i) {
            const Text name = randomText(rng, 8);
            const Text marker = randomMarker(rng, name);
            const Text with = randomText(rng, 2);
            QVERIFY2(TextBeforeMarker(name, marker) == before(name, marker), show(name + " / " + marker));
            QVERIFY2(TextAfterMarker(name, marker) == after(name, marker), show(name + " / " + marker));
            QVERIFY2(ReplaceMarker(name, marker, with) == replaced(name, marker, with), show(name + " / " + marker));
            const int pos = rng.bounded(2) ? extremes[rng.bounded(9)] : rng.bounded(-2, 12);
            const int count = rng.bounded(2) ? extremes[rng.bounded(9)] : rng.bounded(-12, 12);
            QVERIFY2(FastReplaceChars(name, pos, count, with) == ReplaceChars(name, pos, count, with),
                     show(name + " " + QByteArray::number(pos) + " " + QByteArray::number(count)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPreviewShortcuts)
#include "test_preview_shortcuts.moc"
