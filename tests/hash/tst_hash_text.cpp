// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the hash page reads from pasted text: digests to compare with and
// paths to hash.
#include "hash/HashText.h"

#include <QtTest>

using hashtext::FoundDigest;

namespace {

// Digests of "abc".
const char kMd5[] = "900150983cd24fb0d6963f7d28e17f72";
const char kSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
const char kRmd160[] = "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc";
// Of "abd": a second digest that is not the first.
const char kSha256Abd[] = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";

} // namespace

// Qt Test runs each private slot as a test, except the ones ending in _data, which fill the table
// of rows for the slot of the same name. That slot then runs once per row and picks its values up
// by column name. findDigest covers single lines for a chosen algorithm, findDigestInBlock adds
// the path that decides between several digests, and the last two cover digest lengths and pasted
// paths.
class TestHashText : public QObject {
    Q_OBJECT

private slots:
    // clang-format off
    void findDigest_data()
    {
        // Every row below must stream its values in this column order and with these types, since
        // Qt Test checks them only when the test runs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("algo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("digest"); // for Digest
        // Kept as int so that the values streamed into a row match the "kind" column, with no
        // metatype needed for the enum.
        const int empty = FoundDigest::Empty, found = FoundDigest::Digest,
                  none = FoundDigest::NotADigest;
        const QString md5(kMd5), sha(kSha256);
        // The same MD5 digest written as four groups of eight digits and, below, as sixteen pairs.
        // Both must come back as the plain 32 digits.
        const QString grouped = "90015098 3cd24fb0 d6963f7d 28e17f72";
        const QString colons = "90:01:50:98:3c:d2:4f:b0:d6:96:3f:7d:28:e1:7f:72";

        QTest::newRow("alone") << md5 << "md5" << found << md5;
        // The expected digest is the lower-case one, so this row pins both the trimming and the
        // change of case.
        QTest::newRow("capitals, spaces around") << "  " + md5.toUpper() + " \n" << "md5"
                                                 << found << md5;
        QTest::newRow("spaces inside") << grouped << "md5" << found << md5;
        QTest::newRow("colons inside") << colons.toUpper() << "md5" << found << md5;
        QTest::newRow("sums line, text") << md5 + "  abc.txt" << "md5" << found << md5;
        QTest::newRow("sums line, binary") << md5 + " *abc.txt" << "md5" << found << md5;
        // The name "abc" is made of hex digits too. Running past the spaces would give 35 digits
        // instead of 32, so the digest has to end where its length is reached.
        QTest::newRow("sums line, name all hex") << md5 + "  abc" << "md5" << found << md5;
        // A leading backslash is how sha256sum and its kin mark a line whose file name is escaped.
        // It is not part of the digest.
        QTest::newRow("sums line, escaped name") << "\\" + md5 + "  a\\nb" << "md5" << found << md5;
        // The colon and the parentheses belong to the file name here and must not make the line
        // read as a prefix or a tag.
        QTest::newRow("sums line, name with colon") << md5 + "  C:/x (1).iso" << "md5" << found
                                                    << md5;
        // Spaces occur both inside the digest and before the name, and the name again starts with
        // hex digits. Only the count of 32 shows where the digest stops.
        QTest::newRow("sums line, grouped") << grouped + "  abc.txt" << "md5" << found << md5;
        QTest::newRow("bsd tag") << "SHA256 (abc.txt) = " + sha << "sha256" << found << sha;
        // The name "a (b) = c" holds a ") = " of its own, so the digest is what follows the last
        // one, not the first.
        QTest::newRow("bsd tag, odd name") << "MD5 (a (b) = c) = " + md5 << "md5" << found << md5;
        // The tag's spelling differs from the algorithm's own name: "RIPEMD-160" has to be
        // accepted for "rmd160".
        QTest::newRow("bsd tag, dashed name") << "RIPEMD-160 (x) = 8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"
                                              << "rmd160" << found
                                              << "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc";
        QTest::newRow("openssl dgst line") << "MD5(stdin)= " + md5 << "md5" << found << md5;
        QTest::newRow("prefix") << "sha256:" + sha << "sha256" << found << sha;
        QTest::newRow("prefix, capitals, space") << "SHA-256: " + sha.toUpper() << "sha256"
                                                 << found << sha;
        QTest::newRow("crc32") << "352441C2" << "crc32" << found << "352441c2";

        // Each line as the tools print it for a file named "report (final) = v2.txt"
        // or x.txt holding abc (coreutils 9, OpenSSL 1.1 and 3, BSD, rhash).
        const QString odd = "report (final) = v2.txt";
        QTest::newRow("sha256sum, name with (...) =") << sha + "  " + odd << "sha256" << found << sha;
        QTest::newRow("sha256sum -b, name with (...) =") << sha + " *" + odd << "sha256" << found << sha;
        QTest::newRow("sha256sum, escaped name") << "\\" + sha + "  a\\\\b"
                                                 << "sha256" << found << sha;
        // The file name ends like a tag line with an eight-digit checksum. The 64 digits at the
        // start of the line still win.
        QTest::newRow("sha256sum, name looks like a tag line") << sha + "  x (1) = 352441c2"
                                                               << "sha256" << found << sha;
        QTest::newRow("sha256sum --tag, name with (...) =")
            << "SHA256 (" + odd + ") = " + sha << "sha256" << found << sha;
        // With a tag line the backslash for an escaped name stands before the tag, so it has to be
        // skipped before the algorithm is read.
        QTest::newRow("sha256sum --tag, escaped name") << "\\SHA256 (a\\\\b) = " + sha << "sha256" << found << sha;
        QTest::newRow("openssl 3") << "SHA2-256(" + odd + ")= " + sha << "sha256" << found << sha;
        QTest::newRow("openssl 3, sha224")
            << "SHA2-224(x.txt)= 23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"
            << "sha224" << found << "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
        QTest::newRow("openssl 3, ripemd") << "RIPEMD-160(x.txt)= " + QString(kRmd160) << "rmd160" << found << kRmd160;
        // Twenty colon-separated pairs after a tag: the separators are dropped there just as in a
        // bare digest.
        QTest::newRow("openssl 3, -c") << "SHA1(x.txt)= a9:99:3e:36:47:06:81:6a:ba:3e:25:71:78:50:c2:6c:9c:d0:d8:9d"
                                       << "sha1" << found << kSha1;
        QTest::newRow("openssl 1.1") << "SHA256(x.txt)= " + sha << "sha256" << found << sha;
        QTest::newRow("openssl 1.1, ripemd") << "RIPEMD160(x.txt)= " + QString(kRmd160) << "rmd160" << found << kRmd160;
        // No algorithm is named in this form, so the 32 digits are accepted for MD5 on their
        // length.
        QTest::newRow("openssl 1.1, standard input") << "(stdin)= " + md5 << "md5" << found << md5;
        QTest::newRow("openssl -r") << sha + " *x.txt"
                                    << "sha256" << found << sha;
        QTest::newRow("bsd md5") << "MD5 (x.txt) = " + md5 << "md5" << found << md5;
        QTest::newRow("bsd rmd160") << "RMD160 (x.txt) = " + QString(kRmd160) << "rmd160" << found << kRmd160;
        QTest::newRow("bsd -r, one space") << md5 + " x.txt"
                                           << "md5" << found << md5;
        // The tag is padded with spaces up to the parenthesis, and the padding must not spoil the
        // match with "md4".
        QTest::newRow("rhash --bsd, padded tag") << "MD4   (x.txt) = a448017aaf21d8525fc10ae87aa6729d"
                                                 << "md4" << found << "a448017aaf21d8525fc10ae87aa6729d";
        QTest::newRow("rhash --bsd, tiger") << "TIGER (x.txt) = 2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"
                                            << "tiger" << found << "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93";
        QTest::newRow("rhash --bsd, crc32") << "CRC32 (x.txt) = 352441c2"
                                            << "crc32" << found << "352441c2";
        // Here the order is reversed, with the name first and the digest last.
        QTest::newRow("rhash --sfv") << "x.txt 352441C2"
                                     << "crc32" << found << "352441c2";
        QTest::newRow("rhash --sfv, md5") << "x.txt " + md5.toUpper() << "md5" << found << md5;

        // Blank text gives Empty, not NotADigest, so a caller can tell "nothing typed" from "typed
        // something wrong".
        QTest::newRow("blank") << " \t " << "md5" << empty << "";
        // The length must match exactly: 31 digits here and 33 in the next row are both refused
        // for MD5, which has 32.
        QTest::newRow("too short") << md5.left(31) << "md5" << none << "";
        QTest::newRow("too long") << md5 + "0" << "md5" << none << "";
        QTest::newRow("md5 length for sha256") << md5 << "sha256" << none << "";
        // Swapping one digit for "g" keeps the length at 32, so only the non-hex character can
        // cause the refusal.
        QTest::newRow("not hex") << QString(md5).replace(0, 1, "g") << "md5" << none << "";
        // MD5 and RMD128 digests both have 32 digits, so length alone would let this through. The
        // tag has to overrule it.
        QTest::newRow("bsd tag of another algorithm")
            << "MD5 (abc.txt) = " + md5 << "rmd128" << none << "";
        QTest::newRow("prefix of another algorithm") << "md4:" + md5 << "md5" << none << "";
        QTest::newRow("words") << "see the web page" << "md5" << none << "";
        QTest::newRow("prefix alone") << "sha256:" << "sha256" << none << "";
        QTest::newRow("openssl 3, another SHA-2") << "SHA2-256(x.txt)= " + sha << "sha224" << none << "";
        // Again 64 digits, the same as SHA-256. A tag naming another algorithm must win over a
        // fitting length.
        QTest::newRow("sha3 tag, same length")
            << "SHA3-256 (x.txt) = 3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"
            << "sha256" << none << "";
        QTest::newRow("tag line of this algorithm, digest cut")
            << "SHA256 (x.txt) = " + sha.left(63) << "sha256" << none << "";
        // Two of the three values have 32 digits, MD4 and MD5, and nothing on the line says which
        // is which. The answer is therefore no digest rather than a guess.
        QTest::newRow("rhash, every digest on one line")
            << "x.txt  352441c2  a448017aaf21d8525fc10ae87aa6729d  " + md5 << "md5" << none << "";
        // A comment that names the algorithm but carries no digest counts as NotADigest, not as
        // Empty.
        QTest::newRow("comment only") << "# SHA256SUMS"
                                      << "sha256" << none << "";
    }
    // clang-format on
    void findDigest()
    {
        QFETCH(QString, text);
        QFETCH(QString, algo);
        QFETCH(int, kind);
        QFETCH(QString, digest);
        // Called without a hashed file, unlike the block test below.
        const FoundDigest f = hashtext::FindDigest(text.toStdString(), algo.toStdString());
        QCOMPARE(int(f.kind), kind);
        // Checked for the refused rows too: these must leave the digest empty, not half filled.
        QCOMPARE(QString::fromStdString(f.digest), digest);
    }

    // A block of lines: the line for the hashed file decides, or no verdict.
    // clang-format off
    void findDigestInBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("algo");
        QTest::addColumn<QString>("hashedFile"); // empty: a typed text
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("fileNamed");
        // Several means that more than one differing digest fits the algorithm and no line settles
        // which one to use.
        const int found = FoundDigest::Digest, none = FoundDigest::NotADigest, several = FoundDigest::Several;
        const QString sha(kSha256), abd(kSha256Abd), md5(kMd5);
        // The basic block: two files with different digests, so that picking the wrong line shows
        // up in the comparison.
        const QString two = sha + "  a.iso\n" + abd + "  b.iso\n";

        QTest::newRow("first line names the file") << two << "sha256"
                                                   << "/d/a.iso" << found << sha << false;
        QTest::newRow("second line names the file") << two << "sha256"
                                                    << "/d/b.iso" << found << abd << false;
        QTest::newRow("no line names the file") << two << "sha256"
                                                << "/d/c.iso" << several << "" << false;
        QTest::newRow("digests alone") << sha + "\n" + abd << "sha256"
                                       << "/d/a.iso" << several << "" << false;
        // The second digest differs only in case, so both lines count as one digest. No line has
        // to name "/d/x" for it to be used.
        QTest::newRow("the same digest twice") << sha + "\n" + sha.toUpper() + "  a.iso"
                                               << "sha256"
                                               << "/d/x" << found << sha << false;
        // Both names fit the end of the path. "iso/a.iso" matches two parts of it and "a.iso" only
        // one, so the longer match decides.
        QTest::newRow("tail of the path") << sha + "  iso/a.iso\n" + abd + "  a.iso"
                                          << "sha256"
                                          << "/home/u/iso/a.iso" << found << sha << false;
        QTest::newRow("whole path") << sha + "  /y/a.iso\n" + abd + "  /z/a.iso"
                                    << "sha256"
                                    << "/z/a.iso" << found << abd << false;
        QTest::newRow("./ before the name") << sha + "  ./a.iso\n" + abd + "  ./b.iso"
                                            << "sha256"
                                            << "/d/a.iso" << found << sha << false;
        // The folder "x" does not agree with "/y", so the match falls back to the last part of the
        // path, which only the second line has.
        QTest::newRow("file name alone, other folders") << sha + "  x/a.iso\n" + abd + "  x/b.iso"
                                                        << "sha256"
                                                        << "/y/b.iso" << found << abd << false;
        // The only row with fileNamed true: lines do name the file but give different digests. In
        // the other Several rows no line names it, and the flag tells the two cases apart.
        QTest::newRow("lines for the file disagree") << sha + "  a.iso\n" + abd + " *a.iso"
                                                     << "sha256"
                                                     << "/d/a.iso" << several << "" << true;
        QTest::newRow("tag lines, each tool's form")
            << "SHA256 (a.iso) = " + abd + "\nSHA2-256(b.iso)= " + sha << "sha256"
            << "/d/b.iso" << found << sha << false;
        // Only the first line has the leading backslash, so its name is unescaped to x\y and fits
        // the path. The second line's two backslashes are taken literally and name another file.
        QTest::newRow("escaped name") << "\\" + sha + "  x\\\\y\n" + abd + "  x\\\\y"
                                      << "sha256"
                                      << "/d/x\\y" << found << sha << false;
        // The line for b.iso holds an MD5 digest and drops out. One SHA-256 digest is left, and it
        // is used although its line names a.iso.
        QTest::newRow("other algorithms' lines left out")
            << "MD5 (a.iso) = " + md5 + "\n" + md5 + "  b.iso\nSHA256 (a.iso) = " + sha << "sha256"
            << "/d/b.iso" << found << sha << false;
        // Armour lines, the "Hash:" header, the comment, the signature text and the carriage
        // returns must all be passed over, leaving the two sums lines to decide.
        QTest::newRow("signed sums file, CRLF")
            << "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\n# sums\r\n" + two +
                   "-----BEGIN PGP SIGNATURE-----\r\n\r\niQIzBAEBCAAdFiEEabcdefXYZ+/=\r\n"
                   "-----END PGP SIGNATURE-----\r\n"
            << "sha256"
            << "/d/b.iso" << found << abd << false;
        // With no hashed file the text itself was hashed, so the line named "-" applies. In the
        // next row OpenSSL's "stdin" plays the same part.
        QTest::newRow("typed text, line for standard input") << abd + "  a\n" + sha + "  -"
                                                             << "sha256"
                                                             << "" << found << sha << false;
        QTest::newRow("typed text, openssl's standard input")
            << "SHA2-256(a)= " + abd + "\nSHA2-256(stdin)= " + sha << "sha256"
            << "" << found << sha << false;
        QTest::newRow("typed text, no line for it") << two << "sha256"
                                                    << "" << several << "" << false;
        // Lines of 32 digits are no candidates for SHA-256, so the result is NotADigest and not
        // Several, even though a line names the file.
        QTest::newRow("no line of this algorithm") << md5 + "  a.iso\n" + md5 + "  b.iso"
                                                   << "sha256"
                                                   << "/d/a.iso" << none << "" << false;
    }
    // clang-format on
    void findDigestInBlock()
    {
        QFETCH(QString, text);
        QFETCH(QString, algo);
        QFETCH(QString, hashedFile);
        QFETCH(int, kind);
        QFETCH(QString, digest);
        QFETCH(bool, fileNamed);
        const FoundDigest f = hashtext::FindDigest(text.toStdString(), algo.toStdString(), hashedFile.toStdString());
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(QString::fromStdString(f.digest), digest);
        QCOMPARE(f.fileNamed, fileNamed);
    }

    // Lengths are in hex digits, two for each byte: SHA-1 has 20 bytes and so 40 digits. A name
    // that is not a known algorithm, such as "sha3", gives 0.
    void digestDigits()
    {
        const std::pair<const char*, std::size_t> rows[] = {
            {"sha1", 40},  {"sha224", 56},     {"sha256", 64}, {"sha384", 96}, {"sha512", 128}, {"md2", 32},
            {"md4", 32},   {"md5", 32},        {"rmd128", 32}, {"rmd160", 40}, {"rmd256", 64},  {"rmd320", 80},
            {"tiger", 48}, {"whirlpool", 128}, {"crc32", 8},   {"sha3", 0},    {"", 0},
        };
        // QCOMPARE leaves the function on the first mismatch, so the rows after a failing one are
        // not checked in that run.
        for (const auto& [name, digits] : rows)
            QCOMPARE(hashtext::DigestDigits(name), digits);
    }

    // clang-format off
    void cleanPastedPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/tmp/a b.iso" << "/tmp/a b.iso";
        // Only the outer white space goes. The space inside "a b.iso" in the row above has to
        // stay.
        QTest::newRow("spaces around") << "  /tmp/a.iso \n" << "/tmp/a.iso";
        QTest::newRow("double quotes") << "\"/tmp/a b.iso\"" << "/tmp/a b.iso";
        QTest::newRow("single quotes, spaces") << " '/tmp/a b.iso' " << "/tmp/a b.iso";
        // Quotes are removed only as a pair, since a single one may be part of the name.
        QTest::newRow("one quote only") << "\"/tmp/a.iso" << "\"/tmp/a.iso";
        // The escapes stand for bytes, not characters: %C3%A9 becomes the two UTF-8 bytes of one
        // accented letter.
        QTest::newRow("file address") << "file:///tmp/a%20b%C3%A9.iso"
                                      << QString::fromUtf8("/tmp/a b\xc3\xa9.iso");
        // The scheme is matched in any case and "localhost" is dropped. %25 becomes a plain
        // percent sign.
        QTest::newRow("file address, localhost") << "FILE://localhost/tmp/x%25.iso" << "/tmp/x%.iso";
        // The quotes have to come off first, or the text would not start with "file:".
        QTest::newRow("file address in quotes") << "'file:///tmp/a.iso'" << "/tmp/a.iso";
        // "zz" is not hex, so the percent sign stays as typed. The next row does the same for an
        // escape with one digit.
        QTest::newRow("bad escape kept") << "file:///tmp/100%zz" << "/tmp/100%zz";
        QTest::newRow("escape cut short") << "file:///tmp/a%2" << "/tmp/a%2";
        // A path on another host has no local form, so the whole text comes back unchanged, scheme
        // included.
        QTest::newRow("other host left alone") << "file://server/share/a.iso"
                                               << "file://server/share/a.iso";
        QTest::newRow("http left alone") << "http://x/a.iso" << "http://x/a.iso";
    }
    // clang-format on
    void cleanPastedPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(hashtext::CleanPastedPath(text.toStdString())), path);
    }
};

// Runs with QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHashText)
#include "tst_hash_text.moc"
