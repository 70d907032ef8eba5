/*
 * Checks how the settings record is loaded from and saved to config/config.xml below a given
 * program folder. Each test works in a temporary folder of its own, so no file passes from one
 * test to the next. The helpers read and write the raw text of the file, which lets a test set one
 * side of a load or save without relying on the other. The XML error handler is the one thing
 * shared, as it is set on the class.
 */
#include "app/AppSettings.h"
#include "config/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Gives an empty string when the file can't be opened, so a check that some text is absent also
// passes with no file; pair it with one for text that must be there.
std::string readConfig(const QTemporaryDir& dir)
{
    QFile f(dir.filePath("config/config.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
// The body goes in as it is, inside SYSTEM, and so must be well-formed itself. A failed QVERIFY
// here marks the test as failed but returns only from this helper.
void writeConfig(const QTemporaryDir& dir, const QByteArray& body)
{
    QDir(dir.path()).mkpath("config");
    QFile f(dir.filePath("config/config.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM>" + body + "</SYSTEM></xmlRoot>");
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRun()
    {
        QTemporaryDir dir;
        const std::string exeDir = dir.path().toStdString();
        EnsureConfigFolder(exeDir);
        QVERIFY(QDir(dir.filePath("config")).exists());

        AppSettingsRecord s;
        s.crcnum = 55;  // cleared before reading
        LoadAppSettings(s, exeDir);
        // The load creates the file, holding only the empty root.
        QVERIFY(readConfig(dir).find("<xmlRoot") != std::string::npos);
        QVERIFY(readConfig(dir).find("SYSTEM") == std::string::npos);

        QCOMPARE(s.bStartUp, 0);
        QCOMPARE(s.bHotKey, 0);
        QCOMPARE(s.crcnum, 0);
        QCOMPARE(s.bTimer + s.bHash + s.bDelete + s.bMedia + s.bSet + s.bAbout, 6);
        QCOMPARE(s.hash_intype, 0);
        QCOMPARE(s.hash_arith, 0);

        SaveAppSettings(s, exeDir);
        // The whole text is compared, which also fixes the order of the keys and the newline at
        // the end.
        QCOMPARE(readConfig(dir),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bStartUp>0</bStartUp><bStartHide>0</bStartHide>"
                             "<bHotKey>0</bHotKey><crcnum>0</crcnum><md5num>0</md5num><delnum>0</delnum><setnum>0</setnum>"
                             "<aboutnum>0</aboutnum><bTimer>1</bTimer><bHash>1</bHash><bDelete>1</bDelete><bMedia>1</bMedia>"
                             "<bSet>1</bSet><bAbout>1</bAbout><hash_intype>0</hash_intype><hash_arith>0</hash_arith>"
                             "</SYSTEM></xmlRoot>\n"));
    }

    void existingFileIsKeptByEnsureConfigFolder()
    {
        QTemporaryDir dir;
        // 0 differs from the default of 1, so a file replaced by defaults would show.
        writeConfig(dir, "<bHash>0</bHash>");
        EnsureConfigFolder(dir.path().toStdString());
        QVERIFY(readConfig(dir).find("<bHash>0</bHash>") != std::string::npos);
    }

    void storedValuesAndForcedFlags()
    {
        QTemporaryDir dir;
        writeConfig(dir, "<bSet>0</bSet><bAbout>0</bAbout><bTimer>0</bTimer><bHash></bHash><bHotKey>1</bHotKey>"
                         "<hash_arith>20</hash_arith><crcnum>-4</crcnum><unknown>9</unknown>");
        AppSettingsRecord s;
        LoadAppSettings(s, dir.path().toStdString());
        QCOMPARE(s.bSet, 1);
        QCOMPARE(s.bAbout, 1);
        QCOMPARE(s.bTimer, 0);
        QCOMPARE(s.bHash, 0);  // present but empty: 0, not the default
        QCOMPARE(s.bDelete, 1);
        QCOMPARE(s.bHotKey, 1);
        QCOMPARE(s.hash_arith, 20);  // nothing is range-checked
        QCOMPARE(s.crcnum, -4);

        // The record now says 0, yet 1 is expected in the file: the flag is forced on saving as
        // well as on loading.
        s.bSet = 0;
        SaveAppSettings(s, dir.path().toStdString());
        const std::string text = readConfig(dir);
        QVERIFY(text.find("<bSet>1</bSet>") != std::string::npos);
        QVERIFY(text.find("<bAbout>1</bAbout>") != std::string::npos);
        QVERIFY(text.find("<unknown>9</unknown>") != std::string::npos);  // keys are never removed
        QVERIFY(text.find("<crcnum>-4</crcnum>") != std::string::npos);
    }

    void brokenFileGivesDefaultsAndIsKept()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("config");
        {
            QFile f(dir.filePath("config/config.xml"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Neither SYSTEM nor the root is closed. The readable bTimer of 0 differs from the
            // default, so the 1 expected after loading shows that nothing was taken from the
            // damaged text.
            f.write("<xmlRoot><SYSTEM><bTimer>0</bTimer>");
        }
        int errors = 0;
        CXMLFile::SetErrorHandler([&](const std::string&, const std::string&) { ++errors; });
        AppSettingsRecord s;
        LoadAppSettings(s, dir.path().toStdString());
        QCOMPARE(errors, 1);
        QCOMPARE(s.bTimer, 1);
        QVERIFY(QFile::exists(dir.filePath("config/config.xml.bad")));
        SaveAppSettings(s, dir.path().toStdString());
        // Still 1: saving after the failed load reports no second error.
        QCOMPARE(errors, 1);
        QVERIFY(readConfig(dir).find("<bTimer>1</bTimer>") != std::string::npos);
        // The handler refers to the local counter, so it must not outlast this test.
        CXMLFile::SetErrorHandler(nullptr);
    }

    void missingFolderMeansDefaultsEveryRun()
    {
        QTemporaryDir dir;
        const std::string exeDir = dir.filePath("not/there").toStdString();
        AppSettingsRecord s;
        LoadAppSettings(s, exeDir);
        s.bHotKey = 1;
        SaveAppSettings(s, exeDir);
        // The record still holds 1 from above; reading 0 shows both that the load resets it and
        // that the save left nothing to find.
        LoadAppSettings(s, exeDir);
        QCOMPARE(s.bHotKey, 0);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
