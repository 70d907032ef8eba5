#include "config/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

struct ErrorRecorder {
    ErrorRecorder()
    {
        CXMLFile::SetErrorHandler([this](const std::string& reason, const std::string& caption) {
            reasons.push_back(reason);
            captions.push_back(caption);
        });
    }
    ~ErrorRecorder() { CXMLFile::SetErrorHandler([](const std::string&, const std::string&) {}); }
    std::vector<std::string> reasons, captions;
};
} // namespace

class TestXmlFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void firstRunCreatesEmptyRoot()
    {
        ErrorRecorder errors;
        const std::string p = path("first.xml").toStdString();
        {
            CXMLFile xml;
            QVERIFY(xml.Open(p));
            int status = 7;
            QCOMPARE(xml.ReadString("SYSTEM", "bHash", "dflt", &status), std::string("dflt"));
            QCOMPARE(status, -1);
            QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 1);
            QVERIFY(xml.Save(p));
        }
        const std::string text = readFile(path("first.xml"));
        QVERIFY(text.rfind("<?xml version=\"1.0\" ?><xmlRoot", 0) == 0);
        QVERIFY(text.find("SYSTEM") == std::string::npos);
        QVERIFY(errors.reasons.empty());
    }

    void writesInOrderAndAppendsToExistingSection()
    {
        const std::string p = path("order.xml").toStdString();
        {
            CXMLFile xml;
            xml.Open(p);
            QCOMPARE(xml.WriteString("SYSTEM", "b", "1"), 0);
            QCOMPARE(xml.WriteString("SYSTEM", "a", "2"), 0);
            QCOMPARE(xml.WriteString("SYSTEM", "b", "3"), 0);  // same key twice: one element
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(readFile(path("order.xml")),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><b>3</b><a>2</a></SYSTEM></xmlRoot>\n"));
        {
            CXMLFile xml;
            QVERIFY(xml.Open(p));
            QCOMPARE(xml.WriteString("SYSTEM", "c", "4"), 0);
            QCOMPARE(xml.WriteString("SYSTEM", "a", "5"), 0);
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(readFile(path("order.xml")),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><b>3</b><a>5</a><c>4</c></SYSTEM></xmlRoot>\n"));
    }

    void emptyElementReadsAsEmptyAndZero()
    {
        writeFile(path("empty.xml"), "<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bHash></bHash><x/></SYSTEM></xmlRoot>");
        CXMLFile xml;
        QVERIFY(xml.Open(path("empty.xml").toStdString()));
        int status = -9;
        QCOMPARE(xml.ReadString("SYSTEM", "bHash", "d", &status), std::string());
        QCOMPARE(status, 0);
        QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 0);
        QCOMPARE(xml.ReadInt("SYSTEM", "x", 1), 0);
    }

    void escapingRoundTrips()
    {
        const std::string p = path("esc.xml").toStdString();
        const std::string value = "a & b < c > d \"e\" 'f' ü 猫";
        {
            CXMLFile xml;
            xml.Open(p);
            QCOMPARE(xml.WriteString("AUTODEL", "match00", value), 0);
            xml.Save(p);
        }
        CXMLFile xml;
        QVERIFY(xml.Open(p));
        QCOMPARE(xml.ReadString("AUTODEL", "match00", ""), value);
    }

    void readInt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QByteArray("42") << 42;
        QTest::newRow("digits then letters") << QByteArray("12abc") << 12;
        QTest::newRow("letters") << QByteArray("abc") << 0;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        QTest::newRow("leading blanks") << QByteArray("  5") << 5;
        QTest::newRow("plus sign") << QByteArray("+3") << 3;
        QTest::newRow("too large saturates") << QByteArray("99999999999") << 2147483647;
    }
    void readInt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        writeFile(path("int.xml"), "<?xml version=\"1.0\" ?><xmlRoot><S><k>" + text + "</k></S></xmlRoot>");
        CXMLFile xml;
        QVERIFY(xml.Open(path("int.xml").toStdString()));
        QCOMPARE(xml.ReadInt("S", "k", 99), expected);
    }

    void spacesInWrittenNamesBecomeUnderscores()
    {
        CXMLFile xml;
        xml.Open(path("none.xml").toStdString());
        QCOMPARE(xml.WriteString("MY SECTION", "a key", "v"), 0);
        QCOMPARE(xml.ReadString("MY_SECTION", "a_key", ""), std::string("v"));
        QCOMPARE(xml.ReadString("MY SECTION", "a key", "d"), std::string("d"));  // reads do not replace
    }

    void rejectsWhatXmlCannotHold()
    {
        CXMLFile xml;
        xml.Open(path("none2.xml").toStdString());
        QCOMPARE(xml.WriteString("SYSTEM", "1bad", "v"), -2);
        QCOMPARE(xml.WriteString("SYSTEM", "ok", std::string("a\x01z")), -3);
        QCOMPARE(xml.ReadString("SYSTEM", "ok", "d"), std::string(""));  // element made, text refused
    }

    void noDocumentBeforeOpen()
    {
        CXMLFile xml;
        QCOMPARE(xml.WriteString("S", "k", "v"), -2);
        QVERIFY(!xml.Save(path("never.xml").toStdString()));
        QVERIFY(!QFile::exists(path("never.xml")));
        QVERIFY(xml.Open(path("never.xml").toStdString()));
        QVERIFY(!xml.Open(path("never.xml").toStdString()));  // once per object
    }

    void saveIntoMissingFolderFails()
    {
        CXMLFile xml;
        xml.Open("");
        QVERIFY(!xml.Save(path("missing/dir/x.xml").toStdString()));
    }

    void saveLeavesNoTemporaryFiles()
    {
        QTemporaryDir own;
        const std::string p = own.filePath("a.xml").toStdString();
        for (int i = 0; i < 3; ++i) {
            CXMLFile xml;
            xml.Open(p);
            xml.WriteString("S", "n", std::to_string(i));
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{"a.xml"});
    }

    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bHash>0</bHash>");
        QTest::newRow("mismatched tag") << QByteArray("<xmlRoot><SYSTEM></SYS></xmlRoot>");
        QTest::newRow("two roots") << QByteArray("<xmlRoot/><other/>");
        QTest::newRow("undefined entity") << QByteArray("<xmlRoot><S><k>&nbsp;</k></S></xmlRoot>");
        QTest::newRow("bare ampersand") << QByteArray("<xmlRoot><S><k>a & b</k></S></xmlRoot>");
        QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\" ?>");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16);
    }
    void brokenFile()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        writeFile(file, content);
        ErrorRecorder errors;
        {
            CXMLFile xml;
            QVERIFY(!xml.Open(file.toStdString()));
            QCOMPARE(errors.reasons.size(), size_t(1));
            QCOMPARE(errors.captions.front(), std::string("错误提示"));
            QVERIFY(!errors.reasons.front().empty());
            QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 1);
            QCOMPARE(xml.WriteString("SYSTEM", "bHash", "0"), 0);  // nothing written
            QVERIFY(xml.Save(file.toStdString()));
        }
        // The unreadable file is kept aside, and a fresh readable one replaces it.
        QCOMPARE(readFile(own.filePath("config.xml.bad")), content.toStdString());
        CXMLFile again;
        QVERIFY(again.Open(file.toStdString()));
        QCOMPARE(again.ReadInt("SYSTEM", "bHash", 1), 1);
        QCOMPARE(errors.reasons.size(), size_t(1));
    }

    void errorSaysWhereAndWhatHappens()
    {
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        writeFile(file, "<xmlRoot>\n  <SYSTEM>\n  </SYS>\n</xmlRoot>");
        ErrorRecorder errors;
        CXMLFile xml;
        QVERIFY(!xml.Open(file.toStdString()));
        QCOMPARE(errors.reasons.size(), size_t(1));
        const QString reason = QString::fromStdString(errors.reasons[0]);
        QVERIFY2(reason.contains("line 3, column"), qPrintable(reason));
        QVERIFY(reason.contains(file));
        QVERIFY(reason.contains(".bad"));
    }

    void secondBrokenCopyDoesNotOverwriteTheFirst()
    {
        QTemporaryDir own;
        const QString file = own.filePath("c.xml");
        ErrorRecorder errors;
        for (const char* content : {"<a>", "<b>"}) {
            writeFile(file, content);
            CXMLFile xml;
            xml.Open(file.toStdString());
            xml.Save(file.toStdString());
        }
        QCOMPARE(readFile(own.filePath("c.xml.bad")), std::string("<a>"));
        QCOMPARE(readFile(own.filePath("c.xml.bad.1")), std::string("<b>"));
    }

    void nestedNamesAddressDeeperElements()
    {
        CXMLFile xml;
        xml.Open(path("nested.xml").toStdString());
        QCOMPARE(xml.WriteString("A/B/", "k", "v"), 0);
        QCOMPARE(xml.ReadString("B", "k", ""), std::string("v"));
        QCOMPARE(xml.ReadString("A/B", "k", ""), std::string("v"));
    }
};

QTEST_GUILESS_MAIN(TestXmlFile)
#include "tst_xmlfile.moc"
