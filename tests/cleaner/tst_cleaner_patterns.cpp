// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Match texts: splitting into patterns and the unanchored wildcard test.
#include "cleaner/MatchPattern.h"

#include <QtTest>

// Pins down the matcher and the splitter with tables of byte strings. Qt Test pairs each test slot
// with the slot of the same name plus "_data", and runs the test once per row, so a renamed slot
// loses its table. Texts are QByteArray because some rows hold bytes that are not valid UTF-8.
class TestCleanerPatterns : public QObject {
    Q_OBJECT

private slots:
    void matchPattern_data();
    void matchPattern();
    void splitPatterns_data();
    void splitPatterns();
};

void TestCleanerPatterns::matchPattern_data()
{
    // Column names and types must agree with the QFETCH lines in matchPattern(); a mismatch shows
    // up only at run time.
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("expected");

    QTest::newRow("*.tmp, upper-case extension") << QByteArray("*.tmp") << QByteArray("/work/Report.TMP") << true;
    // The whole path is tested, so ".tmp" in a folder name is enough, whatever the file is called.
    QTest::newRow("*.tmp, folder x.tmp") << QByteArray("*.tmp") << QByteArray("/d/x.tmp/notes.txt") << true;
    QTest::newRow("*.tmp, tmp.doc") << QByteArray("*.tmp") << QByteArray("/work/tmp.doc") << false;
    // A byte that breaks a partial match is used up, not tried as a new start: the "a" at index 1
    // fits, the "a" at index 2 fails against "b", and the last "b" then meets a pattern back at
    // "a".
    QTest::newRow("ab in xaab: no step back") << QByteArray("ab") << QByteArray("xaab") << false;
    QTest::newRow("ab in xab") << QByteArray("ab") << QByteArray("xab") << true;
    QTest::newRow("aab in aaab: no step back") << QByteArray("aab") << QByteArray("aaab") << false;
    QTest::newRow("*ab in xaab: no other split") << QByteArray("*ab") << QByteArray("xaab") << false;
    QTest::newRow("abc longer than ab") << QByteArray("abc") << QByteArray("ab") << false;
    QTest::newRow("? against empty") << QByteArray("?") << QByteArray("") << false;
    QTest::newRow("* against empty") << QByteArray("*") << QByteArray("") << true;
    QTest::newRow("*? against empty") << QByteArray("*?") << QByteArray("") << false;
    QTest::newRow("a* against xyz") << QByteArray("a*") << QByteArray("xyz") << false;
    QTest::newRow("x* against x") << QByteArray("x*") << QByteArray("x") << true;
    QTest::newRow("a*c against abxc") << QByteArray("a*c") << QByteArray("abxc") << true;
    QTest::newRow("a*b*c against aXbYc") << QByteArray("a*b*c") << QByteArray("aXbYc") << true;
    QTest::newRow("a*c against abx") << QByteArray("a*c") << QByteArray("abx") << false;
    QTest::newRow("A?C in xabcx") << QByteArray("A?C") << QByteArray("xabcx") << true;
    QTest::newRow("a?c against ac") << QByteArray("a?c") << QByteArray("ac") << false;
    QTest::newRow("a? against a") << QByteArray("a?") << QByteArray("a") << false;
    // "ab" fits and "d" fails against "c"; the search restarts after "d" and finds "abc".
    QTest::newRow("a?c retried after a failure") << QByteArray("a?c") << QByteArray("abdabc") << true;
    QTest::newRow("thumbs.db unanchored") << QByteArray("thumbs.db") << QByteArray("/pics/Thumbs.db") << true;
    QTest::newRow("a.txt inside data.txt") << QByteArray("a.txt") << QByteArray("/data.txt") << true;
    QTest::newRow("Z folds to z") << QByteArray("Z") << QByteArray("z") << true;
    QTest::newRow("a folds to A") << QByteArray("a") << QByteArray("A") << true;
    // "@" (0x40) and "`" (0x60) differ by 0x20, just as "A" and "a" do, so folding by that bit
    // without a letter check would fail here.
    QTest::newRow("@ is not `") << QByteArray("@") << QByteArray("`") << false;
    QTest::newRow("[ is not {") << QByteArray("[") << QByteArray("{") << false;
    QTest::newRow("accented letters do not fold") << QByteArray("\xc3\x89") << QByteArray("\xc3\xa9") << false;
    QTest::newRow("bytes above 0x7f compare as they are") << QByteArray("*\xc3\xa9.tmp") << QByteArray("/caf\xc3\xa9.TMP") << true;
    // "?" is one character: a whole UTF-8 sequence, or one byte of a name
    // that is not valid UTF-8.
    QTest::newRow("? takes a 2-byte letter") << QByteArray("/?ame.tmp") << QByteArray("/\xc3\xb1" "ame.tmp") << true;
    QTest::newRow("? takes a 3-byte character") << QByteArray("/?.tmp") << QByteArray("/\xe2\x82\xac.tmp") << true;
    QTest::newRow("? takes a 4-byte character") << QByteArray("/?.tmp") << QByteArray("/\xf0\x9f\x98\x80.tmp") << true;
    // The first "?" takes both bytes of the letter and the second takes "a", leaving the pattern's
    // "a" to fail against "m". The literal is in two parts because "a" is a hex digit and would
    // extend the escape.
    QTest::newRow("?? is not one 2-byte letter") << QByteArray("/??ame") << QByteArray("/\xc3\xb1" "ame") << false;
    QTest::newRow("? takes one byte of invalid UTF-8") << QByteArray("/?ame") << QByteArray("/\xff" "ame") << true;
    QTest::newRow("?? takes two stray bytes") << QByteArray("/??x") << QByteArray("/\xff\xfex") << true;
    // 0xe2 announces three bytes but only one follows, so "?" takes 0xe2 alone and the literal
    // 0xa9 still has its byte to match.
    QTest::newRow("? on a cut sequence takes its lead byte") << QByteArray("/?\xa9") << QByteArray("/\xe2\xa9") << true;
    QTest::newRow("overlong form is bytes") << QByteArray("/?x") << QByteArray("/\xc0\xafx") << false;
    // An empty pattern matches, so the splitter has to drop empty pieces, or a stray ";" would
    // select everything.
    QTest::newRow("empty pattern") << QByteArray("") << QByteArray("x") << true;
}

void TestCleanerPatterns::matchPattern()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, path);
    QFETCH(bool, expected);
    // Both argument forms, C strings and std::string, must give the same answer.
    QCOMPARE(MatchPattern(pattern.constData(), path.constData()), expected);
    QCOMPARE(MatchPattern(pattern.toStdString(), path.toStdString()), expected);
}

void TestCleanerPatterns::splitPatterns_data()
{
    QTest::addColumn<QByteArray>("matchText");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("two in order") << QByteArray("*.bak;*.tmp") << QList<QByteArray>{"*.bak", "*.tmp"};
    // The pieces are " *.tmp ", " *.bak", "" and "*.tmp"; trimming comes before the repeat check,
    // so the last one counts as a repeat of the first.
    QTest::newRow("spaces, empty piece, repeat") << QByteArray(" *.tmp ; *.bak;;*.tmp")
                                                 << QList<QByteArray>{"*.tmp", "*.bak"};
    QTest::newRow("only spaces and separators") << QByteArray(" ; ;") << QList<QByteArray>{};
    QTest::newRow("empty text") << QByteArray("") << QList<QByteArray>{};
    QTest::newRow("a;a") << QByteArray("a;a") << QList<QByteArray>{"a"};
    // Repeats are compared byte for byte, although matching itself ignores ASCII case.
    QTest::newRow("case counts for repeats") << QByteArray("A;a") << QList<QByteArray>{"A", "a"};
    QTest::newRow("inner spaces kept") << QByteArray("  x y  ") << QList<QByteArray>{"x y"};
    QTest::newRow("only 0x20 is trimmed") << QByteArray("\t*.tmp") << QList<QByteArray>{"\t*.tmp"};
    QTest::newRow("leading and trailing separators") << QByteArray(";;a;") << QList<QByteArray>{"a"};
}

void TestCleanerPatterns::splitPatterns()
{
    QFETCH(QByteArray, matchText);
    QFETCH(QList<QByteArray>, expected);
    QList<QByteArray> got;
    for (const std::string& pattern : SplitPatterns(matchText.toStdString()))
        got.append(QByteArray::fromStdString(pattern));
    // List equality includes order, so patterns must come out in order of first appearance.
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(TestCleanerPatterns)
#include "tst_cleaner_patterns.moc"
