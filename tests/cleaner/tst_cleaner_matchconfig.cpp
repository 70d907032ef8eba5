// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// autodel.xml: the saved match entries read and written back.
#include "cleaner/MatchConfig.h"
#include "config/XmlFile.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QtTest>

namespace {

using List = std::vector<std::string>;

// Puts raw key and value pairs into the AUTODEL section without going through SaveMatchConfigFile,
// so a test can lay down what the saver would not write: empty entries, gaps in the numbering, a
// count that does not fit the entries.
void WriteKeys(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys)
{
    CXMLFile xml(XmlErrorsToStderr());
    xml.Open(path);
    for (const auto& [key, value] : keys)
        xml.WriteString("AUTODEL", key, value);
    QVERIFY(xml.Save(path));
}

// Reads one stored value as it stands, past LoadMatchConfigFile. The default "<missing>" is a text
// no test stores, so an absent key cannot pass for an expected value; a caller that must know
// whether the key was there passes status.
std::string ReadKey(const std::string& path, const std::string& key, int* status = nullptr)
{
    CXMLFile xml(XmlErrorsToStderr());
    xml.Open(path);
    return xml.ReadString("AUTODEL", key, "<missing>", status);
}

// Keeps each reported text and drops the second argument, so a test can count the reports a load
// or save made.
struct ErrorRecorder : IXmlErrorReporter {
    std::vector<std::string> texts;
    void ReportXmlError(const std::string& text, const std::string&) override { texts.push_back(text); }
};

} // namespace

// The tests share no state: each one that touches a file makes its own QTemporaryDir, so they can
// run singly or in another order.
class TestCleanerMatchConfig : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsCreatedEmpty();
    void firstSaveWritesKeysInOrder();
    // Qt Test pairs this slot with load() by the _data suffix and runs load() once per row; it is
    // not run as a test of its own.
    void load_data();
    void load();
    void emptyEntryCompactedOnSave();
    void twelveEntriesSaveEleven();
    void flagsAndCurrentRoundTrip();
    void brokenFileGoesToTheReporter();
};

// Loading is not read-only: with no file at the path, the load itself creates one and returns the
// defaults.
void TestCleanerMatchConfig::missingFileIsCreatedEmpty()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    const MatchConfig config = LoadMatchConfigFile(path, XmlErrorsToStderr());
    QVERIFY(config.matchList.empty());
    QCOMPARE(config.matchCurrent, 0);
    QVERIFY(!config.moveToTrash);
    QVERIFY(QFileInfo::exists(tmp.filePath("autodel.xml")));
    int status = 0;
    // Called for the status alone; the returned default text is ignored.
    ReadKey(path, "match_num", &status);
    QCOMPARE(status, -1); // only the root element
}

void TestCleanerMatchConfig::firstSaveWritesKeysInOrder()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    // This load creates the file with just its root element, so the save below adds its keys to an
    // existing document.
    LoadMatchConfigFile(path, XmlErrorsToStderr());
    MatchConfig config;
    config.matchList = {"*.tmp"};
    SaveMatchConfigFile(path, config, XmlErrorsToStderr());

    QFile file(tmp.filePath("autodel.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QList<QByteArray> order = {"<match00>*.tmp</match00>", "<match_num>1</match_num>",
                                     "<match_current>0</match_current>", "<bMoveToTrash>0</bMoveToTrash>"};
    // Starting at 0 lets one comparison check both presence and order: indexOf gives -1 for a
    // missing key, and -1 >= 0 fails; a key found before its predecessor gives next < at and fails
    // too.
    qsizetype at = 0;
    for (const QByteArray& key : order) {
        const qsizetype next = text.indexOf(key);
        QVERIFY2(next >= at, key.constData());
        at = next;
    }
    QCOMPARE(LoadMatchConfigFile(path, XmlErrorsToStderr()).matchList, List{"*.tmp"});
}

void TestCleanerMatchConfig::load_data()
{
    using Keys = std::vector<std::pair<std::string, std::string>>;
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<List>("expected");

    QTest::newRow("match_num 3 with an empty match01")
        << Keys{{"match00", "a"}, {"match01", ""}, {"match02", "c"}, {"match_num", "3"}} << List{"a", "c"};
    // Without match_num the count is ten, so match00 to match09 are read: "j" at index 9 is in,
    // "k" at index 10 is out.
    QTest::newRow("missing match_num reads ten")
        << Keys{{"match00", "a"}, {"match01", "b"}, {"match09", "j"}, {"match10", "k"}} << List{"a", "b", "j"};
    QTest::newRow("a missing key is skipped")
        << Keys{{"match00", "a"}, {"match02", "c"}, {"match_num", "3"}} << List{"a", "c"};
    // The loader must not step through two thousand million indexes. After match00 come 39 absent
    // ones, 01 to 39, and it gives up before it reaches match40, so "x" is not in the list.
    QTest::newRow("huge count, a gap longer than the keys ends the list")
        << Keys{{"match00", "a"}, {"match40", "x"}, {"match_num", "2000000000"}} << List{"a"};
    QTest::newRow("hand-edited huge count, three entries")
        << Keys{{"match00", "a"}, {"match01", "b"}, {"match02", "c"}, {"match_num", "2000000000"}}
        << List{"a", "b", "c"};
    // A count that is no number reads as no entries, unlike a missing count, which reads ten.
    QTest::newRow("match_num not a number") << Keys{{"match00", "a"}, {"match_num", "many"}} << List{};
    QTest::newRow("match_num beyond the entries") << Keys{{"match00", "a"}, {"match_num", "50"}} << List{"a"};
    // Spaces and semicolons are not trimmed or split here, and the characters XML reserves come
    // back unescaped.
    QTest::newRow("text kept as written")
        << Keys{{"match00", " *.tmp ; a&b<c>"}, {"match_num", "1"}} << List{" *.tmp ; a&b<c>"};
}

void TestCleanerMatchConfig::load()
{
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // QFETCH needs the very type the column was added with, so the alias Keys must stay the same
    // in load_data() and here.
    QFETCH(Keys, keys);
    QFETCH(List, expected);
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    WriteKeys(path, keys);
    QCOMPARE(LoadMatchConfigFile(path, XmlErrorsToStderr()).matchList, expected);
}

// The loader drops the empty match01 and returns {a, c}; the saver numbers that list afresh, so
// "c" moves from match02 to match01 and the count falls from 3 to 2. The count is what keeps the
// old match02 from being read as a third entry.
void TestCleanerMatchConfig::emptyEntryCompactedOnSave()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    WriteKeys(path, {{"match00", "a"}, {"match01", ""}, {"match02", "c"}, {"match_num", "3"}});
    SaveMatchConfigFile(path, LoadMatchConfigFile(path, XmlErrorsToStderr()), XmlErrorsToStderr());
    QCOMPARE(ReadKey(path, "match00"), std::string("a"));
    QCOMPARE(ReadKey(path, "match01"), std::string("c"));
    QCOMPARE(ReadKey(path, "match_num"), std::string("2"));
    QCOMPARE(ReadKey(path, "match02"), std::string("c")); // stays, unread
    QCOMPARE(LoadMatchConfigFile(path, XmlErrorsToStderr()).matchList, (List{"a", "c"}));
}

// The two directions have different limits: the loader returns all twelve entries, the saver
// writes eleven, match00 to match10. The last one, "*.11", is therefore lost by a load and save.
void TestCleanerMatchConfig::twelveEntriesSaveEleven()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    std::vector<std::pair<std::string, std::string>> keys;
    List twelve;
    for (int i = 0; i < 12; ++i) {
        char key[16];
        // Two digits with a leading zero, as the file's own keys have: index 3 gives match03,
        // index 11 gives match11.
        std::snprintf(key, sizeof key, "match%02d", i);
        twelve.push_back("*." + std::to_string(i));
        keys.push_back({key, twelve.back()});
    }
    keys.push_back({"match_num", "12"});
    WriteKeys(path, keys);

    const MatchConfig loaded = LoadMatchConfigFile(path, XmlErrorsToStderr());
    QCOMPARE(loaded.matchList, twelve);
    SaveMatchConfigFile(path, loaded, XmlErrorsToStderr());
    QCOMPARE(ReadKey(path, "match_num"), std::string("11"));
    QCOMPARE(ReadKey(path, "match10"), std::string("*.10"));
    QCOMPARE(LoadMatchConfigFile(path, XmlErrorsToStderr()).matchList, List(twelve.begin(), twelve.begin() + 11));
}

// The list comes back in the order given, "b" before "a", and matchCurrent is stored as it is: -3
// fits no entry and still returns as -3.
void TestCleanerMatchConfig::flagsAndCurrentRoundTrip()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    MatchConfig config;
    config.matchList = {"b", "a"};
    config.matchCurrent = -3;
    config.moveToTrash = true;
    SaveMatchConfigFile(path, config, XmlErrorsToStderr());
    QCOMPARE(ReadKey(path, kMoveToTrashKey), std::string("1"));
    const MatchConfig loaded = LoadMatchConfigFile(path, XmlErrorsToStderr());
    QCOMPARE(loaded.matchList, config.matchList);
    QCOMPARE(loaded.matchCurrent, -3);
    QVERIFY(loaded.moveToTrash);

    WriteKeys(path, {{kMoveToTrashKey, "7"}}); // any non-zero value is on
    QVERIFY(LoadMatchConfigFile(path, XmlErrorsToStderr()).moveToTrash);
    WriteKeys(path, {{kMoveToTrashKey, "0"}});
    QVERIFY(!LoadMatchConfigFile(path, XmlErrorsToStderr()).moveToTrash);
}

// Unparsable XML costs one report and yields an empty list; the "a" before the cut is not
// salvaged.
void TestCleanerMatchConfig::brokenFileGoesToTheReporter()
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("autodel.xml").toStdString();
    QFile file(tmp.filePath("autodel.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<xmlRoot><AUTODEL><match00>a</match00>"); // cut short
    file.close();
    ErrorRecorder errors;
    const MatchConfig loaded = LoadMatchConfigFile(path, errors);
    QVERIFY(loaded.matchList.empty());
    QCOMPARE(errors.texts.size(), size_t(1));

    // A second recorder, so that the report of the first load does not count. Saving over the
    // broken file must neither report nor leave the broken text behind.
    ErrorRecorder none;
    SaveMatchConfigFile(path, loaded, none);
    QVERIFY(none.texts.empty());
    QVERIFY(LoadMatchConfigFile(path, none).matchList.empty());
    QVERIFY(none.texts.empty()); // the fresh file reads cleanly
}

// No application object is made; these tests need no event loop.
QTEST_APPLESS_MAIN(TestCleanerMatchConfig)
#include "tst_cleaner_matchconfig.moc"
