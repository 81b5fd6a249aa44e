// The files of a dropped text/uri-list: which lines are local files and what
// their paths are in the file system's bytes.
#include <QtTest>

#include "filelist/UriList.h"

using namespace kelmora;

using Paths = QList<QByteArray>;

class TestUriList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs the bytes of a dropped list with the local paths expected from it, in the
    // list's order.
    void localPaths_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<Paths>("paths");
        QTest::newRow("one, CR LF") << QByteArray("file:///home/a/one.txt\r\n") << Paths{"/home/a/one.txt"};
        QTest::newRow("last line without its end") << QByteArray("file:///a/1\r\nfile:///b/2") << Paths{"/a/1", "/b/2"};
        QTest::newRow("bare LF") << QByteArray("file:///a/1\nfile:///b/2\n") << Paths{"/a/1", "/b/2"};
        // Percent escapes become raw bytes with no check of their encoding: %E4%B8%AD gives three
        // UTF-8 bytes, %B6%FE two GBK bytes, and %20 a space.
        QTest::newRow("percent-encoded UTF-8 and GBK bytes stay bytes")
            << QByteArray("file:///d/%E4%B8%AD%20x.txt\r\nfile:///d/%B6%FE.txt\r\n")
            << Paths{"/d/\xe4\xb8\xad x.txt", "/d/\xb6\xfe.txt"};
        // The escapes are decoded only after lines are split and the query and fragment are cut,
        // so %23, %3F and %0D%0A stay inside the name.
        QTest::newRow("encoded '#', '?' and CR LF in names")
            << QByteArray("file:///d/a%23b%3Fc%0D%0Ad\r\n") << Paths{"/d/a#b?c\r\nd"};
        QTest::newRow("query and fragment are not the path")
            << QByteArray("file:///d/a?x=1\r\nfile:///d/b#top\r\n") << Paths{"/d/a", "/d/b"};
        QTest::newRow("comments and empty lines")
            << QByteArray("# from a file manager\r\n\r\nfile:///a\r\n") << Paths{"/a"};
        // "ThisHost" matches "thishost" and "FILE" matches "file", so hosts and schemes compare
        // without case; "file:/d", with no host part, counts as local.
        QTest::newRow("localhost, this machine, upper-case scheme")
            << QByteArray("file://localhost/a\r\nfile://ThisHost/b\r\nFILE:///c\r\nfile:/d\r\n")
            << Paths{"/a", "/b", "/c", "/d"};
        QTest::newRow("other machines and web addresses are passed over")
            << QByteArray("file://other/a\r\nhttps://example.com/b.txt\r\nsmb://s/c\r\nfile:///d\r\n") << Paths{"/d"};
        // An address with no path after its host gives no entry.
        QTest::newRow("file addresses without a path")
            << QByteArray("file://\r\nfile:\r\nfile://host\r\nfile:x\r\n") << Paths{};
        // Repeats are not merged.
        QTest::newRow("the same file twice gives it twice")
            << QByteArray("file:///a\r\nfile:///a\r\n") << Paths{"/a", "/a"};
    }
    void localPaths() {
        QFETCH(QByteArray, list);
        QFETCH(Paths, paths);
        // The second argument is the name taken as this machine.
        QCOMPARE(localPathsOfUriList(list, "thishost"), paths);
        // The yes-or-no check must agree with whether any path was found.
        QCOMPARE(uriListHoldsLocalFile(list, "thishost"), !paths.isEmpty());
    }

    // What Qt writes for a list of files is read back as the same paths.
    void readsWhatQtWrites() {
        const QStringList files = {"/tmp/a b.txt", "/tmp/中文/二.doc", "/tmp/100%.txt", "/tmp/x#y"};
        QByteArray list;
        Paths expected;
        for (const QString& f : files) {
            // QUrl escapes the space, '%', '#' and non-ASCII characters as UTF-8, so the paths
            // read back are the names' UTF-8 bytes.
            list += QUrl::fromLocalFile(f).toEncoded() + "\r\n";
            expected << f.toUtf8();
        }
        QCOMPARE(localPathsOfUriList(list, "thishost"), expected);
    }
};

QTEST_GUILESS_MAIN(TestUriList)
#include "test_uri_list.moc"
