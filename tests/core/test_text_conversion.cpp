// Conversions between the program's texts, Unicode and file names.
#include <QtTest>

#include "text/Text.h"

using namespace kelmora;

class TestTextConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gbkCharactersKeepTheirTwoBytes() {
        QCOMPARE(lit("中"), QByteArray("\xD6\xD0"));
        QCOMPARE(lit("abc中文").size(), 7);
    }

    void everyUnicodeNameRoundTrips_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii") << QStringLiteral("report.final.doc");
        QTest::newRow("chinese") << QString::fromUtf8("第01集 照片.jpg");
        QTest::newRow("emoji") << QString::fromUtf8("😀 party.png");
        QTest::newRow("hangul") << QString::fromUtf8("한국어.txt");
        QTest::newRow("empty") << QString();
        // Every valid UTF-8 name, whatever its characters: a leading U+FEFF is
        // part of the name, not a byte-order mark to drop.
        // (QString::fromUtf8 drops a leading one itself: these start with a QChar.)
        const QChar feff(0xFEFF);
        QTest::newRow("leading U+FEFF") << feff + QStringLiteral("bom.txt");
        QTest::newRow("U+FEFF alone") << QString(feff);
        QTest::newRow("two U+FEFF") << QString(2, feff) + QString::fromUtf8("中.txt");
        QTest::newRow("inner U+FEFF") << QString::fromUtf8("a\uFEFFb.txt");
        QTest::newRow("U+FFFE first") << QString::fromUtf8("\uFFFEx.txt");
        QTest::newRow("noncharacters") << QString::fromUtf8("\uFDD0\uFFFF\U0010FFFF.bin");
        QTest::newRow("private use") << QString::fromUtf8("\uE000\uF8FF.txt");
        QTest::newRow("replacement character") << QString::fromUtf8("\uFFFD.txt");
        QTest::newRow("controls") << QString::fromUtf8("\x01\x7F\u0085.txt");
    }
    void everyUnicodeNameRoundTrips() {
        QFETCH(QString, name);
        const Text t = fromUnicode(name);
        QCOMPARE(toUnicode(t), name);
        const auto onDisk = toFileName(t);
        QVERIFY(onDisk.has_value());
        QCOMPARE(*onDisk, name.toUtf8());
        const auto back = fromFileName(*onDisk);
        QVERIFY(back.has_value());
        QCOMPARE(*back, t);
    }

    // The GB18030 form of U+FEFF is 84 31 95 33; it stays at the front both ways.
    void leadingFeffKeepsItsForm() {
        const QByteArray onDisk(
            "\xEF\xBB\xBF"
            "a.txt");
        const std::optional<Text> t = fromFileName(onDisk);
        QVERIFY(t.has_value());
        QCOMPARE(*t, QByteArray("\x84\x31\x95\x33"
                                "a.txt"));
        QCOMPARE(toUnicode(*t), QChar(0xFEFF) + QStringLiteral("a.txt"));
        QCOMPARE(toFileName(*t), std::optional<QByteArray>(onDisk));
        QCOMPARE(fromUnicode(QString(QChar(0xFEFF))), QByteArray("\x84\x31\x95\x33"));
    }

    void emojiHasItsFourByteForm() { QCOMPARE(lit("😀"), QByteArray("\x94\x39\xFC\x36")); }

    void invalidUtf8IsNotANameWeCanTake() {
        QVERIFY(!fromFileName(QByteArray("\xD6\xD0.txt")).has_value());  // GBK bytes on disk
        QVERIFY(!fromFileName(QByteArray("\xC0\xAE")).has_value());      // overlong
        QVERIFY(!fromFileName(QByteArray("\xED\xA0\x80")).has_value());  // encoded surrogate
    }

    void malformedTextIsNotAFileName() {
        QVERIFY(!toFileName(QByteArray("ab\x81")).has_value());  // lone lead byte
        QVERIFY(!toFileName(QByteArray("a\0b", 3)).has_value());
    }

    void aLoneSurrogateIsDroppedNotEncoded() {
        const QString emoji = QString::fromUtf8("😀");
        const QString half = QStringLiteral("a") + emoji.at(0) + QStringLiteral("b");
        QCOMPARE(fromUnicode(half), QByteArray("ab"));
        QCOMPARE(fromUnicode(QString(emoji.at(1))), QByteArray());
    }

    // A converter that met bad bytes keeps saying so unless it is replaced;
    // a good name after a bad one must still convert.
    void aBadTextDoesNotSpoilTheNextConversions() {
        const Text good = lit("_(⤤,中.txt");
        for (const QByteArray& bad : {QByteArray("_(\xe2\xa4\xa4,"), QByteArray("ab\x81"), QByteArray("\x81\x30")}) {
            QVERIFY(!toFileName(bad).has_value());
            (void)toUnicode(bad);
            QCOMPARE(toFileName(good), std::optional<QByteArray>(QByteArray("_(⤤,中.txt")));
            QVERIFY(!fromFileName(QByteArray("\xff")).has_value());
            QCOMPARE(fromFileName(QByteArray("中.txt")), std::optional<Text>(lit("中.txt")));
        }
    }

    void decodingIsStatelessBetweenTexts() {
        // An incomplete character at the end is dropped, not carried into the
        // next text; a byte that starts no character becomes U+FFFD.
        QCOMPARE(toUnicode(QByteArray("a\x81")), QStringLiteral("a"));
        QCOMPARE(toUnicode(QByteArray("ab\x81\x30\x81")), QStringLiteral("ab"));
        QCOMPARE(toUnicode(QByteArray("a\x80"
                                      "b")),
                 QString::fromUtf8("a\xEF\xBF\xBD"
                                   "b"));
        QCOMPARE(toUnicode(QByteArray("\xD6\xD0")), QString::fromUtf8("中"));
    }
};

QTEST_GUILESS_MAIN(TestTextConversion)
#include "test_text_conversion.moc"
