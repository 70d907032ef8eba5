// What the hash page reads from pasted text: digests to compare with and
// paths to hash.
#include "hash/HashText.h"

#include <QtTest>

using hashtext::FoundDigest;

namespace {

const char kMd5[] = "900150983cd24fb0d6963f7d28e17f72"; // of "abc"
const char kSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

} // namespace

class TestHashText : public QObject {
    Q_OBJECT

private slots:
    void findDigest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("algo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("digest"); // for Digest
        const int empty = FoundDigest::Empty, found = FoundDigest::Digest,
                  none = FoundDigest::NotADigest;
        const QString md5(kMd5), sha(kSha256);
        const QString grouped = "90015098 3cd24fb0 d6963f7d 28e17f72";
        const QString colons = "90:01:50:98:3c:d2:4f:b0:d6:96:3f:7d:28:e1:7f:72";

        QTest::newRow("alone") << md5 << "md5" << found << md5;
        QTest::newRow("capitals, spaces around") << "  " + md5.toUpper() + " \n" << "md5"
                                                 << found << md5;
        QTest::newRow("spaces inside") << grouped << "md5" << found << md5;
        QTest::newRow("colons inside") << colons.toUpper() << "md5" << found << md5;
        QTest::newRow("sums line, text") << md5 + "  abc.txt" << "md5" << found << md5;
        QTest::newRow("sums line, binary") << md5 + " *abc.txt" << "md5" << found << md5;
        QTest::newRow("sums line, name all hex") << md5 + "  abc" << "md5" << found << md5;
        QTest::newRow("sums line, escaped name") << "\\" + md5 + "  a\\nb" << "md5" << found << md5;
        QTest::newRow("sums line, name with colon") << md5 + "  C:/x (1).iso" << "md5" << found
                                                    << md5;
        QTest::newRow("sums line, grouped") << grouped + "  abc.txt" << "md5" << found << md5;
        QTest::newRow("bsd tag") << "SHA256 (abc.txt) = " + sha << "sha256" << found << sha;
        QTest::newRow("bsd tag, odd name") << "MD5 (a (b) = c) = " + md5 << "md5" << found << md5;
        QTest::newRow("bsd tag, dashed name") << "RIPEMD-160 (x) = 8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"
                                              << "rmd160" << found
                                              << "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc";
        QTest::newRow("openssl dgst line") << "MD5(stdin)= " + md5 << "md5" << found << md5;
        QTest::newRow("prefix") << "sha256:" + sha << "sha256" << found << sha;
        QTest::newRow("prefix, capitals, space") << "SHA-256: " + sha.toUpper() << "sha256"
                                                 << found << sha;
        QTest::newRow("crc32") << "352441C2" << "crc32" << found << "352441c2";

        QTest::newRow("blank") << " \t " << "md5" << empty << "";
        QTest::newRow("too short") << md5.left(31) << "md5" << none << "";
        QTest::newRow("too long") << md5 + "0" << "md5" << none << "";
        QTest::newRow("md5 length for sha256") << md5 << "sha256" << none << "";
        QTest::newRow("not hex") << QString(md5).replace(0, 1, "g") << "md5" << none << "";
        QTest::newRow("bsd tag of another algorithm")
            << "MD5 (abc.txt) = " + md5 << "rmd128" << none << "";
        QTest::newRow("prefix of another algorithm") << "md4:" + md5 << "md5" << none << "";
        QTest::newRow("words") << "see the web page" << "md5" << none << "";
        QTest::newRow("prefix alone") << "sha256:" << "sha256" << none << "";
    }
    void findDigest()
    {
        QFETCH(QString, text);
        QFETCH(QString, algo);
        QFETCH(int, kind);
        QFETCH(QString, digest);
        const FoundDigest f = hashtext::FindDigest(text.toStdString(), algo.toStdString());
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(QString::fromStdString(f.digest), digest);
    }

    void digestDigits()
    {
        const std::pair<const char*, std::size_t> rows[] = {
            {"sha1", 40},   {"sha224", 56},  {"sha256", 64}, {"sha384", 96},
            {"sha512", 128}, {"md2", 32},    {"md4", 32},    {"md5", 32},
            {"rmd128", 32}, {"rmd160", 40},  {"rmd256", 64}, {"rmd320", 80},
            {"tiger", 48},  {"whirlpool", 128}, {"crc32", 8}, {"sha3", 0},
            {"", 0},
        };
        for (const auto& [name, digits] : rows)
            QCOMPARE(hashtext::DigestDigits(name), digits);
    }

    void cleanPastedPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/tmp/a b.iso" << "/tmp/a b.iso";
        QTest::newRow("spaces around") << "  /tmp/a.iso \n" << "/tmp/a.iso";
        QTest::newRow("double quotes") << "\"/tmp/a b.iso\"" << "/tmp/a b.iso";
        QTest::newRow("single quotes, spaces") << " '/tmp/a b.iso' " << "/tmp/a b.iso";
        QTest::newRow("one quote only") << "\"/tmp/a.iso" << "\"/tmp/a.iso";
        QTest::newRow("file address") << "file:///tmp/a%20b%C3%A9.iso"
                                      << QString::fromUtf8("/tmp/a b\xc3\xa9.iso");
        QTest::newRow("file address, localhost") << "FILE://localhost/tmp/x%25.iso" << "/tmp/x%.iso";
        QTest::newRow("file address in quotes") << "'file:///tmp/a.iso'" << "/tmp/a.iso";
        QTest::newRow("bad escape kept") << "file:///tmp/100%zz" << "/tmp/100%zz";
        QTest::newRow("escape cut short") << "file:///tmp/a%2" << "/tmp/a%2";
        QTest::newRow("other host left alone") << "file://server/share/a.iso"
                                               << "file://server/share/a.iso";
        QTest::newRow("http left alone") << "http://x/a.iso" << "http://x/a.iso";
    }
    void cleanPastedPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(hashtext::CleanPastedPath(text.toStdString())), path);
    }
};

QTEST_GUILESS_MAIN(TestHashText)
#include "tst_hash_text.moc"
