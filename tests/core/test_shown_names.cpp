// How names are shown in the list and in the log: every character that draws
// nothing or reorders text is a visible mark, the same in both, and no name
// can pass for another; the disk and the cells keep the real characters.
#include <QtTest>

#include "ListCells.h"
#include "RecordingUi.h"
#include "TempFolder.h"
#include "apply/RestoreLoadedNames.h"
#include "filelist/Load.h"
#include "text/ControlPictures.h"

using namespace kelmora;
using namespace kelmora::test;

namespace {

// Reads a shown text back into the characters it stands for; nothing when a
// mark is malformed. That this always gives the name again is what makes
// every name look different from every other.
std::optional<QString> readBack(const QString& shown) {
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        if (c >= 0x2400 && c < 0x2420) {
            out.append(QChar(char16_t(c - 0x2400)));
        } else if (c == 0x2421) {
            out.append(QChar(char16_t(0x7F)));
        } else if (c >= 0x2400 && c <= 0x2426) {
            return std::nullopt;  // such a symbol is always shown as a code point
        } else if (c == 0x301A) {
            const qsizetype close = shown.indexOf(QChar(char16_t(0x301B)), i);
            if (close < 0 || shown.mid(i + 1, 2) != u"U+") return std::nullopt;
            bool ok = false;
            const uint code = shown.mid(i + 3, close - i - 3).toUInt(&ok, 16);
            if (!ok || close - i - 3 < 4) return std::nullopt;
            out.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
            i = close;
        } else {
            out.append(shown[i]);
        }
    }
    return out;
}

// Whether a character would draw nothing or move others.
bool isInvisible(char32_t c) {
    const auto cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
           cat == QChar::Separator_Paragraph || c == 0x3164 || c == 0x115F || c == 0x1160 || c == 0xFFA0;
}

QString logShown(const QString& name) {
    Text out;
    appendShown(out, fromUnicode(name));
    return toUnicode(out);
}

}  // namespace

class TestShownNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Misleading names loaded from a folder: the list's cells (display role)
    // and the log's restore lines show each with its marks; the disk and the
    // cells keep the names' characters.
    void misleadingNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override")
            << QStringLiteral("evil\u202Egpj.exe") << QStringLiteral("evil〚U+202E〛gpj.exe");
        QTest::newRow("bell") << QStringLiteral("bell\u0007.txt") << QStringLiteral("bell␇.txt");
        QTest::newRow("bell's symbol itself") << QStringLiteral("bell␇.txt") << QStringLiteral("bell〚U+2407〛.txt");
        QTest::newRow("a mark's bracket itself")
            << QStringLiteral("a〚U+202E〛.txt") << QStringLiteral("a〚U+301A〛U+202E〛.txt");
        QTest::newRow("CR and ESC") << QStringLiteral("a\rb\u001B[31m.txt") << QStringLiteral("a␍b␛[31m.txt");
        QTest::newRow("zero-width space") << QStringLiteral("报告\u200B.doc") << QStringLiteral("报告〚U+200B〛.doc");
        QTest::newRow("right-to-left mark")
            << QStringLiteral("\u200Fphoto.jpg") << QStringLiteral("〚U+200F〛photo.jpg");
        QTest::newRow("byte-order mark first")
            << QStringLiteral("\uFEFFbom.txt") << QStringLiteral("〚U+FEFF〛bom.txt");
        QTest::newRow("byte-order mark inside") << QStringLiteral("a\uFEFF.txt") << QStringLiteral("a〚U+FEFF〛.txt");
        QTest::newRow("isolates and Arabic letter mark")
            << QStringLiteral("\u2066a\u2069\u061C.txt") << QStringLiteral("〚U+2066〛a〚U+2069〛〚U+061C〛.txt");
        QTest::newRow("embeddings, pop, left-to-right mark")
            << QStringLiteral("\u202Ax\u202B\u202C\u200E\u202D.txt")
            << QStringLiteral("〚U+202A〛x〚U+202B〛〚U+202C〛〚U+200E〛〚U+202D〛.txt");
        QTest::newRow("C1 control (NEL)") << QStringLiteral("a\u0085b.txt") << QStringLiteral("a〚U+0085〛b.txt");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b.txt") << QStringLiteral("a〚U+2028〛b.txt");
        QTest::newRow("joiners") << QStringLiteral("a\u200C\u200Db.txt")
                                 << QStringLiteral("a〚U+200C〛〚U+200D〛b.txt");
        QTest::newRow("Hangul filler") << QStringLiteral("\u3164.txt") << QStringLiteral("〚U+3164〛.txt");
        QTest::newRow("tag character beyond the BMP")
            << QStringLiteral("a\U000E0041.txt") << QStringLiteral("a〚U+E0041〛.txt");
        QTest::newRow("Chinese, emoji, Hebrew as they are")
            << QStringLiteral("中文😀שלום.txt") << QStringLiteral("中文😀שלום.txt");
    }
    void misleadingNames() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        test::Folder dir;
        dir.file(name.toUtf8());
        FileListModel list;
        RecordingUi ui;
        LoadFolder(list, ui, dir.path());
        QCOMPARE(list.count(), 1);

        const auto display = [&list](int column) { return list.data(list.index(0, column)).toString(); };
        QCOMPARE(display(ColCurrentName) + display(ColExtension), shown);
        // The cells keep the real characters.
        QCOMPARE(toUnicode(test::cell(list, 0, ColCurrentName) + test::cell(list, 0, ColExtension)), name);

        ui.log.clear();
        RestoreLoadedNames(list, ui);
        const QString folder = toUnicode(*fromFileName(dir.pathOf("")));
        QCOMPARE(toUnicode(ui.logText()), QStringLiteral("还原  还原成功 ") + folder + shown +
                                              QStringLiteral("\r\n还原结束： 1已经还原成初载入时状态！ \r\n"));
        QVERIFY(dir.holds(name.toUtf8()));
    }

    // Every character alone and between others: the list and the log show
    // the same, nothing in it draws nothing or reorders, it reads back as
    // the name (so two names never look alike), and a character that needs
    // no mark is shown as itself.
    void everyCharacter() {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const QString name = QStringLiteral("a") + QString::fromUcs4(&c, 1) + QStringLiteral("中");
            const Text program = fromUnicode(name);
            const QString shown = shownName(program);
            if (logShown(name) != shown || readBack(shown) != name) QFAIL(qPrintable(QString::number(c, 16)));
            for (const char32_t s : shown.toUcs4())
                if (isInvisible(s)) QFAIL(qPrintable(QString::number(c, 16)));
            if (!isInvisible(c) && c != 0x301A && !(c >= 0x2400 && c <= 0x2426) && shown != name)
                QFAIL(qPrintable(QString::number(c, 16)));
        }
    }

    // Bytes that are no valid character (a cell set by hand) never bring a
    // control byte into the log.
    void brokenBytesInTheLog() {
        for (const QByteArray& bytes : {QByteArray("\x81\n"), QByteArray("\xff\r"), QByteArray("a\x81"),
                                        QByteArray("\x81\x30\n\x30"), QByteArray("\x80\x1b")}) {
            Text out;
            appendShown(out, bytes);
            for (const char b : out) QVERIFY(uchar(b) >= 0x20 && b != 0x7F);
            QCOMPARE(toUnicode(out), shownName(bytes));
        }
    }
};

QTEST_GUILESS_MAIN(TestShownNames)
#include "test_shown_names.moc"
