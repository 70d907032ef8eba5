// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppSettings.h"
#include "config/XmlFile.h"
#include "core/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "tests/common/TestHooks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Checks how the settings record travels between memory and config/config.xml, with a temporary
// folder for each test. A test sets up the folder or file, loads or saves, then judges the record,
// the raw file text and the messages collected by the reporter it passed in. A missing folder has
// to be made with EnsureConfigFolder before a load or save can keep anything. The reader used here
// gives an empty string when the file cannot be opened, so checking only that some text is absent
// would also pass with no file.
std::string readConfig(const QTemporaryDir& dir)
{
    QFile f(dir.filePath("config/config.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
// The body goes between the SYSTEM tags unescaped, so a caller can pass broken markup as easily as
// good keys. A failed QVERIFY in here returns from this helper only; the calling test carries on
// and fails at its own checks.
void writeConfig(const QTemporaryDir& dir, const QByteArray& body)
{
    QDir(dir.path()).mkpath("config");
    QFile f(dir.filePath("config/config.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM>" + body + "</SYSTEM></xmlRoot>");
}

// Collects messages in the order they are reported, so tests can count them and look at one by
// index. The second argument, the caption, is dropped; tests that care about it use
// CSettingsErrorBox instead.
struct ErrorRecorder : IXmlErrorReporter {
    void ReportXmlError(const std::string& text, const std::string&) override { texts.push_back(text); }
    std::vector<std::string> texts;
};
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Follows a first start in order: make the folder, load with no file present, then save.
    void firstRun()
    {
        QTemporaryDir dir;
        const std::string configDir = dir.filePath("config").toStdString();
        EnsureConfigFolder(configDir);
        QVERIFY(QDir(dir.filePath("config")).exists());

        AppSettingsRecord s;
        s.crcnum = 55; // cleared before reading
        ErrorRecorder errors;
        LoadAppSettings(s, configDir, errors);
        // The load creates the file, holding only the empty root.
        QVERIFY(readConfig(dir).find("<xmlRoot") != std::string::npos);
        // The load writes no defaults to disk. The SYSTEM element appears only with the save
        // further down.
        QVERIFY(readConfig(dir).find("SYSTEM") == std::string::npos);

        QCOMPARE(s.bStartUp, 0);
        QCOMPARE(s.bHotKey, 0);
        // The 55 set above would still be here if the load touched only the keys it finds in the
        // file.
        QCOMPARE(s.crcnum, 0);
        // Six flags at 1 each add up to 6. The file text compared after the save checks them one
        // by one.
        QCOMPARE(s.bTimer + s.bHash + s.bDelete + s.bMedia + s.bSet + s.bAbout, 6);
        QCOMPARE(s.hash_intype, 0);
        QCOMPARE(s.hash_arith, 0);

        SaveAppSettings(s, configDir, errors);
        QVERIFY(errors.texts.empty());
        // Comparing the whole text fixes the order of the keys, the lack of white space between
        // elements and the final newline. A new or moved key in the saved record has to be changed
        // here too.
        QCOMPARE(
            readConfig(dir),
            std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bStartUp>0</bStartUp><bStartHide>0</bStartHide>"
                        "<bHotKey>0</bHotKey><crcnum>0</crcnum><md5num>0</md5num><delnum>0</delnum><setnum>0</setnum>"
                        "<aboutnum>0</aboutnum><bTimer>1</bTimer><bHash>1</bHash><bDelete>1</bDelete><bMedia>1</bMedia>"
                        "<bSet>1</bSet><bAbout>1</bAbout><hash_intype>0</hash_intype><hash_arith>0</hash_arith>"
                        "</SYSTEM></xmlRoot>\n"));
    }

    // A user's settings folder may sit under a ~/.config that is not there
    // yet; the folders above it are made private.
    // clang-format off
    void ensureConfigFolderMakesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("existing");  // made before, under the temp folder
        QTest::addColumn<QString>("folder");    // the settings folder asked for
        QTest::addColumn<QString>("madePrivate"); // a folder made on the way, 0700; empty: none
        // The folder's parent is the temporary folder itself, so nothing is made on the way and
        // there is no mode to check.
        QTest::newRow("beside the program") << "" << "config" << "";
        QTest::newRow("fresh home") << "" << ".config/korvex" << ".config";
        // Two levels are missing above the settings folder; the mode is checked on the nearer one,
        // a/b.
        QTest::newRow("deeper XDG_CONFIG_HOME") << "" << "a/b/korvex" << "a/b";
        // Here .config is made by the test with ordinary permissions, so the row asks for no
        // particular mode.
        QTest::newRow("~/.config there") << ".config" << ".config/korvex" << "";
    }
    // clang-format on
    void ensureConfigFolderMakesWhatIsMissing()
    {
        QFETCH(QString, existing);
        QFETCH(QString, folder);
        QFETCH(QString, madePrivate);
        QTemporaryDir dir;
        if (!existing.isEmpty())
            QVERIFY(QDir(dir.path()).mkpath(existing));
        const std::string configDir = dir.filePath(folder).toStdString();
        EnsureConfigFolder(configDir);
        QVERIFY(QFileInfo(dir.filePath(folder)).isDir());
        if (!madePrivate.isEmpty()) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(madePrivate)).constData(), &st), 0);
            // st_mode also holds the file type bits. The mask drops them, so a folder's 040700
            // compares as 0700.
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }
        AppSettingsRecord s;
        ErrorRecorder errors;
        // Loading into the new folder shows that it can be used: the load has to create config.xml
        // there without a message.
        LoadAppSettings(s, configDir, errors);
        QVERIFY(errors.texts.empty());
        QVERIFY(QFile::exists(dir.filePath(folder + "/config.xml")));
    }

    // A plain file stands where a parent folder would be needed, so the path cannot be made. The
    // call must return with the file still in place and nothing added beside it.
    void ensureConfigFolderUnderAFileChangesNothing()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("home"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EnsureConfigFolder(dir.filePath("home/.config/korvex").toStdString());
        QVERIFY(QFileInfo(dir.filePath("home")).isFile());
        // Hidden entries are listed too, since a stray .config would not show up otherwise.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"home"});
    }

    void existingFileIsKeptByEnsureConfigFolder()
    {
        QTemporaryDir dir;
        writeConfig(dir, "<bHash>0</bHash>");
        EnsureConfigFolder(dir.filePath("config").toStdString());
        QVERIFY(readConfig(dir).find("<bHash>0</bHash>") != std::string::npos);
    }

    // Covers how stored text becomes values, and the two flags, bSet and bAbout, that are 1 after
    // a load and in a saved file whatever was there before.
    void storedValuesAndForcedFlags()
    {
        QTemporaryDir dir;
        writeConfig(dir, "<bSet>0</bSet><bAbout>0</bAbout><bTimer>0</bTimer><bHash></bHash><bHotKey>1</bHotKey>"
                         "<hash_arith>20</hash_arith><crcnum>-4</crcnum><unknown>9</unknown>");
        AppSettingsRecord s;
        ErrorRecorder errors;
        LoadAppSettings(s, dir.filePath("config").toStdString(), errors);
        QCOMPARE(s.bSet, 1);
        QCOMPARE(s.bAbout, 1);
        QCOMPARE(s.bTimer, 0);
        QCOMPARE(s.bHash, 0); // present but empty: 0, not the default
        // bDelete is missing from the file, so its default of 1 applies, unlike bHash above, which
        // is present without text.
        QCOMPARE(s.bDelete, 1);
        QCOMPARE(s.bHotKey, 1);
        QCOMPARE(s.hash_arith, 20); // nothing is range-checked
        QCOMPARE(s.crcnum, -4);

        // Clearing the flag in memory proves that the save forces it to 1 itself and does not just
        // pass on the value the load had forced.
        s.bSet = 0;
        SaveAppSettings(s, dir.filePath("config").toStdString(), errors);
        const std::string text = readConfig(dir);
        QVERIFY(text.find("<bSet>1</bSet>") != std::string::npos);
        QVERIFY(text.find("<bAbout>1</bAbout>") != std::string::npos);
        QVERIFY(text.find("<unknown>9</unknown>") != std::string::npos); // keys are never removed
        QVERIFY(text.find("<crcnum>-4</crcnum>") != std::string::npos);
    }

    void brokenFileGivesDefaultsAndIsKept()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("config");
        {
            // The inner block closes the file, which flushes the text to disk before the load
            // reads it.
            QFile f(dir.filePath("config/config.xml"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The closing tags are missing, so the stored 0 must not be used; bTimer is expected
            // to be 1 after the load.
            f.write("<xmlRoot><SYSTEM><bTimer>0</bTimer>");
        }
        ErrorRecorder errors;
        AppSettingsRecord s;
        LoadAppSettings(s, dir.filePath("config").toStdString(), errors);
        QCOMPARE(errors.texts.size(), size_t(1));
        QCOMPARE(s.bTimer, 1);
        QVERIFY(QFile::exists(dir.filePath("config/config.xml.bad")));
        SaveAppSettings(s, dir.filePath("config").toStdString(), errors);
        // Still the one message from the load: the broken file is out of the way by now, so the
        // save has nothing to report.
        QCOMPARE(errors.texts.size(), size_t(1));
        QVERIFY(readConfig(dir).find("<bTimer>1</bTimer>") != std::string::npos);
    }

    void fileBrokenWhileRunningKeepsTheRunningSettings()
    {
        QTemporaryDir dir;
        const std::string configDir = dir.filePath("config").toStdString();
        writeConfig(dir, "<bHotKey>1</bHotKey><hash_arith>7</hash_arith>");
        ErrorRecorder errors;
        AppSettingsRecord s;
        LoadAppSettings(s, configDir, errors);
        QCOMPARE(s.bHotKey, 1);
        // Changed in memory only; the file still says 7. Finding 9 at the end proves that the save
        // wrote the running values.
        s.hash_arith = 9;
        // An editor breaks the file while the program runs.
        const QByteArray broken = "<xmlRoot><SYSTEM><bHotKey>0</bHotKey>";
        {
            QFile f(dir.filePath("config/config.xml"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(broken);
        }
        SaveAppSettings(s, configDir, errors);
        QCOMPARE(errors.texts.size(), size_t(1));
        // The box says what happens at a save: the settings in use are written.
        QVERIFY2(errors.texts[0].find("the settings in use are written to a new file") != std::string::npos,
                 errors.texts[0].c_str());
        // At this point the defaults are not applied, so a message naming them would mislead the
        // user.
        QVERIFY2(errors.texts[0].find("defaults") == std::string::npos, errors.texts[0].c_str());
        QFile bad(dir.filePath("config/config.xml.bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        // The broken text is kept byte for byte, so the user can still repair it by hand.
        QCOMPARE(bad.readAll(), broken);
        // The fresh file holds what the program was running with.
        AppSettingsRecord again;
        LoadAppSettings(again, configDir, errors);
        QCOMPARE(errors.texts.size(), size_t(1));
        // The broken file said 0 and the running record 1, so a 1 here can only have come from
        // memory.
        QCOMPARE(again.bHotKey, 1);
        QCOMPARE(again.hash_arith, 9);
        QCOMPARE(again.bTimer, 1);
    }

    // Opening a named pipe for reading normally blocks until a writer appears. The calls therefore
    // run in a thread of their own, and the test gives them two seconds.
    void configThatIsAPipeNeitherBlocksNorIsReplaced()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("config");
        const QByteArray pipe = QFile::encodeName(dir.filePath("config/config.xml"));
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        const std::string configDir = dir.filePath("config").toStdString();
        ErrorRecorder errors;
        AppSettingsRecord s;
        std::atomic<bool> done{false};
        std::thread run([&] {
            EnsureConfigFolder(configDir);
            LoadAppSettings(s, configDir, errors);
            s.bHotKey = 1;
            SaveAppSettings(s, configDir, errors);
            done = true;
        });
        QDeadlineTimer deadline(2000);
        while (!done && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Sampled before the rescue loop, because that loop runs until done is true and would hide
        // a call that had been stuck.
        const bool prompt = done;
        while (!done) { // let a stuck reader go, so that a failure ends
            // With O_NONBLOCK this open fails at once when no reader waits, instead of blocking
            // the test as well. When one does wait, the open lets it go on and the close gives it
            // end of file.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The join comes before the checks: a failed QVERIFY returns, and destroying a thread that
        // is still joinable ends the whole program. It also makes s and errors ready to read here.
        run.join();
        QVERIFY(prompt);
        QCOMPARE(s.bTimer, 1);                    // the defaults apply
        QCOMPARE(errors.texts.size(), size_t(2)); // one box per open
        QVERIFY(QString::fromStdString(errors.texts[0]).contains("named pipe"));
        QVERIFY(QString::fromStdString(errors.texts[0]).endsWith("the defaults apply.")); // at start
        QVERIFY2(QString::fromStdString(errors.texts[1]).endsWith("the settings in use are not saved."),
                 errors.texts[1].c_str()); // at the save
        struct stat st;
        QCOMPARE(::lstat(pipe.constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        // QDir::System is needed for a pipe to be listed at all. The single entry also shows that
        // no .bad copy was made.
        QCOMPARE(QDir(dir.filePath("config"))
                     .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"config.xml"});
    }

    void errorBoxHasItsCaptionAndIcon()
    {
        std::string text, caption;
        unsigned type = 0;
        MessageBoxRecorder boxes;
        CSettingsErrorBox box(boxes);
        CXMLFile xml(box);
        QTemporaryDir dir;
        // The stray closing tag matches nothing that is open, which makes the file unreadable for
        // Open.
        writeConfig(dir, "<bHash>0</bHash></oops>");
        QVERIFY(!xml.Open(dir.filePath("config/config.xml").toStdString()));
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QWidget* owner = boxes.owners[0];
        text = boxes.boxes[0].text;
        caption = boxes.boxes[0].caption;
        type = boxes.boxes[0].type;
        QVERIFY(!owner);
        QCOMPARE(caption, std::string("错误提示"));
        QCOMPARE(type, unsigned(kx::MB_ICONERROR));
        QVERIFY(text.find("config.xml") != std::string::npos);
    }

    // Pages save again and again: a file that stays unusable shows its box
    // once a run, while another problem or another file still shows its own.
    void eachMessageIsShownOnceARun()
    {
        MessageBoxRecorder boxes;
        CSettingsErrorBox box(boxes);
        QTemporaryDir dir;
        writeConfig(dir, "<bHash>1</bHash>");
        const QByteArray file = QFile::encodeName(dir.filePath("config/config.xml"));
        QCOMPARE(::chmod(file.constData(), 0444), 0);
        AppSettingsRecord s{};
        for (int save = 0; save < 3; ++save) {
            // The record differs on each pass, with 0, 1 and 2, yet the message stays the same and
            // is shown once.
            s.bHash = save;
            SaveAppSettings(s, dir.filePath("config").toStdString(), box);
        }
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QVERIFY2(boxes.boxes[0].text.find("read-only") != std::string::npos, boxes.boxes[0].text.c_str());

        box.ReportXmlError("another problem", CXMLFile::kErrorCaption);
        box.ReportXmlError("another problem", CXMLFile::kErrorCaption);
        box.ReportXmlError("another problem", "another caption");
        // One box for the read-only file, one for the repeated text and one for the same text
        // under another caption, so the caption counts when messages are compared.
        QCOMPARE(boxes.boxes.size(), size_t(3));
    }

    // Neither loading nor saving makes the missing folder. The 1 set between them is lost, and the
    // second load brings back 0.
    void missingFolderMeansDefaultsEveryRun()
    {
        QTemporaryDir dir;
        const std::string configDir = dir.filePath("not/there/config").toStdString();
        AppSettingsRecord s;
        ErrorRecorder errors;
        LoadAppSettings(s, configDir, errors);
        s.bHotKey = 1;
        SaveAppSettings(s, configDir, errors);
        LoadAppSettings(s, configDir, errors);
        QCOMPARE(s.bHotKey, 0);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
