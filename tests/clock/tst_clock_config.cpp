// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// timer.xml: key order, round trip, leftovers of longer lists, hand-edited
// and broken files.
#include "clock/AlarmScheduler.h"
#include "clock/ShutdownTimer.h"
#include "clock/TimerConfig.h"
#include "config/XmlFile.h"
#include "media/FakeMediaControl.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

using kx::AlarmItem;
using kx::TimerConfig;

namespace {

// Drives the loader and saver of the timer settings against real files in a temporary folder and
// compares the result both as settings and as raw XML. A test either writes XML by hand or saves a
// TimerConfig, then reads the keys back through Keys(), which parses with pugixml directly and so
// doesn't lean on the code under test. Parse complaints go to the recorder below where a test
// needs to count them, and to stderr elsewhere. Two tests also pass the loaded values on to the
// shutdown timer or the alarm scheduler to check the text shown for them.
struct ErrorRecorder : IXmlErrorReporter {
    void ReportXmlError(const std::string& text, const std::string&) override { reasons.push_back(text); }
    std::vector<std::string> reasons;
};

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// non-empty content also proves that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed QVERIFY records the failure and returns from this helper only; the calling test
    // carries on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// "name=value" of every key of the TIMER section, in file order; "!" entries
// report anything else found under the root.
QStringList Keys(const QString& path)
{
    // An empty result means a well-formed file with the right root and no keys. A file that fails
    // to parse gives "!unreadable" instead, so the two can't be confused.
    QStringList keys;
    pugi::xml_document doc;
    if (!doc.load_file(path.toLocal8Bit().constData()))
        return {"!unreadable"};
    const pugi::xml_node root = doc.document_element();
    if (QString(root.name()) != "xmlRoot")
        return {"!root " + QString(root.name())};
    for (pugi::xml_node section = root.first_child(); section; section = section.next_sibling()) {
        if (QString(section.name()) != "TIMER") {
            keys << "!section " + QString(section.name());
            continue;
        }
        // text().get() yields "" for an element without text, so a key with an empty value still
        // shows up, as in "alarm02.sound=".
        for (pugi::xml_node key = section.first_child(); key; key = key.next_sibling())
            keys << QString(key.name()) + "=" + QString::fromUtf8(key.text().get());
    }
    return keys;
}

// Mind the two similar names: days is the weekday mask, which the file keeps under "mode", while
// mode is the ring mode, kept under "sound_type".
AlarmItem Alarm(std::int32_t enabled, std::uint32_t time, std::uint32_t days, std::int32_t mode,
                const std::string& sound)
{
    AlarmItem a;
    a.enabled = enabled;
    a.time = time;
    a.days = days;
    a.ringMode = mode;
    a.sound = sound;
    return a;
}

} // namespace

// Qt Test runs the private slots on one object, so they share the temporary folder. Files written
// by one test are still there for the next.
class TestClockConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Give each test its own file name: several tests depend on the file not existing before their
    // first load or save.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void firstRun()
    {
        ErrorRecorder errors;
        const QString path = Path("first.xml");
        // Loading a path that doesn't exist is the normal first run: it yields the defaults,
        // creates the file and reports no error.
        const TimerConfig c = kx::LoadTimerConfig(path.toStdString(), errors);
        QVERIFY(c.cityNumbers.empty());
        QVERIFY(c.alarms.empty());
        QCOMPARE(c.shutEnable, 0);
        QCOMPARE(c.shutTime, 0);
        QVERIFY(QFile::exists(path));
        // The new file has its root but no keys yet; they first appear with a save.
        QCOMPARE(Keys(path), QStringList());
        QVERIFY(errors.reasons.empty());

        // What the shut-down line shows on a first run at UTC+8.
        ScopedTz zone("Asia/Shanghai");
        FakeClock clock;
        PowerOffRecorder recorder;
        kx::ShutdownTimer timer(clock, recorder);
        timer.SetSetting(c.shutEnable, c.shutTime);
        // The stored 0 counts as a moment in UTC and is shown in local time, so midnight UTC reads
        // 08:00:00 here. The zone has to be set before this call.
        QCOMPARE(timer.ShutdownLine(), std::string("[SHUT DOWN TIME] 08:00:00    [DISABLE SHUTDOWN]"));
    }

    void keyOrderAndRoundTrip()
    {
        const QString path = Path("order.xml");
        TimerConfig c;
        c.cityNumbers = {56, 131, 2};
        // The first time is above the signed 32-bit maximum and the sound path mixes a non-ASCII
        // letter with characters XML must escape. The second alarm has an empty sound.
        c.alarms = {Alarm(1, 3000000000u, 0x3E, 2, "/home/u/Wecker ä & <b>.mp3"), Alarm(1, 1204700649u, 0x41, 0, "")};
        c.shutEnable = 1;
        c.shutTime = -3600;
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, XmlErrorsToStderr()));
        // Times are written as signed 32-bit numbers: 3000000000 - 4294967296 = -1294967296. The
        // masks 0x3E and 0x41 appear in decimal as 62 and 65.
        const QStringList expected = {"city_num=3",
                                      "city01=56",
                                      "city02=131",
                                      "city03=2",
                                      "alarm_num=2",
                                      "alarm01.check=1",
                                      "alarm01.time=-1294967296",
                                      "alarm01.mode=62",
                                      "alarm01.sound_type=2",
                                      "alarm01.sound=/home/u/Wecker ä & <b>.mp3",
                                      "alarm02.check=1",
                                      "alarm02.time=1204700649",
                                      "alarm02.mode=65",
                                      "alarm02.sound_type=0",
                                      "alarm02.sound=",
                                      "shut_enable=1",
                                      "shut_time=-3600"};
        QCOMPARE(Keys(path), expected);

        const TimerConfig back = kx::LoadTimerConfig(path.toStdString(), XmlErrorsToStderr());
        QCOMPARE(back.cityNumbers, c.cityNumbers);
        // Equality here also proves that the negative number in the file turns back into the
        // unsigned time 3000000000.
        QVERIFY(back.alarms == c.alarms);
        QCOMPARE(back.shutEnable, 1);
        QCOMPARE(back.shutTime, -3600);
        QCOMPARE(Keys(path), expected); // reading leaves the file as it was
    }

    // Entries beyond shorter lists stay in the file and are not read back.
    void leftovers()
    {
        const QString path = Path("leftovers.xml");
        TimerConfig c;
        c.cityNumbers = {1, 2, 3};
        c.alarms = {Alarm(1, 100, 1, 0, "/a"), Alarm(1, 200, 2, 1, "/b"), Alarm(0, 300, 4, 2, "/c")};
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, XmlErrorsToStderr()));
        // Both lists shrink from three entries to one, and the old third entry moves to first
        // place, so city01 and the alarm01 keys must be overwritten.
        c.cityNumbers = {3};
        c.alarms = {Alarm(1, 300, 4, 2, "/c")};
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, XmlErrorsToStderr()));

        const QStringList keys = Keys(path);
        // Only city01 is new; city02 and city03 still hold the values of the first save.
        QCOMPARE(keys.mid(0, 5), (QStringList{"city_num=1", "city01=3", "city02=2", "city03=3", "alarm_num=1"}));
        QVERIFY(keys.contains("alarm02.sound=/b"));
        // This 0 comes from the first save. The same alarm now stands under alarm01 with check 1.
        QVERIFY(keys.contains("alarm03.check=0"));
        // Five count and city keys, three alarms of five keys each, and the two shut-down keys
        // make 22.
        QCOMPARE(keys.size(), 5 + 15 + 2);

        const TimerConfig back = kx::LoadTimerConfig(path.toStdString(), XmlErrorsToStderr());
        // city_num=1 ends the reading after city01, although two more city keys follow in the
        // file.
        QCOMPARE(back.cityNumbers, std::vector<int>{3});
        QCOMPARE(back.alarms.size(), size_t(1));
        QCOMPARE(back.alarms[0].sound, std::string("/c"));
    }

    // A file that grew one change at a time (each new key at the end of the
    // section) is written back in the documented order whenever it is
    // written: leftovers of longer lists after the entries in use, keys Korvex
    // does not know in front, untouched.
    void grownFileWrittenInOrder()
    {
        const QString path = Path("grown.xml");
        // The leftovers here are city03 beyond a count of 1, and alarm keys beyond a count of 0,
        // with alarm02 having just its sound.
        WriteAll(path, "<?xml version=\"1.0\" ?><xmlRoot><TIMER><city_num>1</city_num><city01>5</city01>"
                       "<alarm_num>0</alarm_num><shut_enable>1</shut_enable><shut_time>60</shut_time>"
                       "<alarm02.sound>/old</alarm02.sound><city03>7</city03><note>mine</note>"
                       "<alarm01.check>1</alarm01.check></TIMER></xmlRoot>");
        TimerConfig c = kx::LoadTimerConfig(path.toStdString(), XmlErrorsToStderr());
        // The new city takes number 02 and so must land between city01 and the leftover city03.
        c.cityNumbers.push_back(9);
        c.alarms = {Alarm(1, 100, 1, 0, "/a")};
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, XmlErrorsToStderr()));
        // The old alarm01.check is reused for the new alarm and moved to its place. The lone
        // alarm02.sound stays as it was, without the four keys it lacks being filled in.
        QCOMPARE(Keys(path),
                 (QStringList{"note=mine", "city_num=2", "city01=5", "city02=9", "city03=7", "alarm_num=1",
                              "alarm01.check=1", "alarm01.time=100", "alarm01.mode=1", "alarm01.sound_type=0",
                              "alarm01.sound=/a", "alarm02.sound=/old", "shut_enable=1", "shut_time=60"}));

        // A new file, one change at a time, as the page writes it.
        const QString fresh = Path("fresh.xml");
        TimerConfig grown = kx::LoadTimerConfig(fresh.toStdString(), XmlErrorsToStderr());
        // From here on the same file is saved four times while the lists grow from none to two
        // entries, so new entries must be slotted in before keys that come later in the order.
        QVERIFY(kx::SaveTimerConfig(fresh.toStdString(), grown, XmlErrorsToStderr()));
        grown.cityNumbers = {131};
        QVERIFY(kx::SaveTimerConfig(fresh.toStdString(), grown, XmlErrorsToStderr()));
        grown.cityNumbers.push_back(2);
        grown.alarms = {Alarm(1, 100, 1, 0, "/a")};
        QVERIFY(kx::SaveTimerConfig(fresh.toStdString(), grown, XmlErrorsToStderr()));
        grown.alarms.push_back(Alarm(1, 200, 2, 1, "/b"));
        QVERIFY(kx::SaveTimerConfig(fresh.toStdString(), grown, XmlErrorsToStderr()));
        QStringList names;
        // The part before the first "=" is the key name; this check is about order alone, not
        // values.
        for (const QString& key : Keys(fresh))
            names << key.section('=', 0, 0);
        QCOMPARE(names,
                 (QStringList{"city_num", "city01", "city02", "alarm_num", "alarm01.check", "alarm01.time",
                              "alarm01.mode", "alarm01.sound_type", "alarm01.sound", "alarm02.check", "alarm02.time",
                              "alarm02.mode", "alarm02.sound_type", "alarm02.sound", "shut_enable", "shut_time"}));
    }

    // clang-format off
    void handEdited_data()
    {
        // The values streamed into a row must follow this column order. The three "last" columns
        // describe the final alarm read and are ignored when a row expects no alarms.
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::vector<int>>("cities");
        QTest::addColumn<int>("alarms");
        QTest::addColumn<int>("lastDays");
        QTest::addColumn<int>("lastMode");
        QTest::addColumn<int>("lastSoundSize");
        QTest::addColumn<int>("shutEnable");

        QString twelve = "<city_num>12</city_num>";
        // Numbers are padded to two digits, so n = 3 gives <city03>30</city03>.
        for (int n = 1; n <= 12; ++n)
            twelve += QString("<city%1>%2</city%1>").arg(n, 2, 10, QChar('0')).arg(n * 10);
        // Twelve cities are announced and present, but reading stops at ten.
        QTest::newRow("twelve cities") << twelve << std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                                       << 0 << 0 << 0 << 0 << 0;
        // 0, 144 and -5 are dropped and the second 56 is skipped, while 143 is still in range. The
        // survivors close up in file order, giving 56 and 143.
        QTest::newRow("city numbers out of range and repeated")
            << "<city_num>6</city_num><city01>0</city01><city02>56</city02><city03>144</city03>"
               "<city04>-5</city04><city05>56</city05><city06>143</city06>"
            << std::vector<int>{56, 143} << 0 << 0 << 0 << 0 << 0;
        // A negative count reads as an empty list, so the city01 that follows is ignored.
        QTest::newRow("negative counts") << "<city_num>-1</city_num><city01>5</city01><alarm_num>-4</alarm_num>"
                                         << std::vector<int>{} << 0 << 0 << 0 << 0 << 0;

        QString twenty = "<alarm_num>20</alarm_num>";
        for (int n = 1; n <= 20; ++n)
            twenty += QString("<alarm%1.check>1</alarm%1.check><alarm%1.mode>%2</alarm%1.mode>"
                              "<alarm%1.sound>/s/%2.wav</alarm%1.sound>")
                          .arg(n, 2, 10, QChar('0'))
                          .arg(n);
        // Reading stops at fifteen alarms, so the last one has days 15 and the sound "/s/15.wav",
        // nine characters long. Its missing sound_type reads as 0.
        QTest::newRow("twenty alarms") << twenty << std::vector<int>{} << 15 << 15 << 0 << 9 << 0;

        // One slash and 4094 letters make 4095 characters, the longest path that is kept.
        const QString longest = "/" + QString(4094, 'a');
        QTest::newRow("longest sound path kept")
            << "<alarm_num>1</alarm_num><alarm01.sound>" + longest + "</alarm01.sound>"
            << std::vector<int>{} << 1 << 0 << 0 << 4095 << 0;
        // At 4096 characters the path is dropped whole rather than cut, and the alarm itself stays
        // with its days.
        QTest::newRow("sound path too long")
            << "<alarm_num>1</alarm_num><alarm01.mode>2</alarm01.mode><alarm01.sound>" + longest
                   + "a</alarm01.sound>"
            << std::vector<int>{} << 1 << 2 << 0 << 0 << 0;
        QTest::newRow("days under mode, ring mode under sound_type")
            << "<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check><alarm01.mode>65</alarm01.mode>"
               "<alarm01.sound_type>2</alarm01.sound_type><alarm01.sound>/s/a.wav</alarm01.sound>"
            << std::vector<int>{} << 1 << 65 << 2 << 8 << 0;
        // "abc" counts as 0, so no city is read, whereas "1x" yields its leading digit 1.
        QTest::newRow("text that is no number")
            << "<city_num>abc</city_num><city01>7</city01><shut_enable>1x</shut_enable>"
            << std::vector<int>{} << 0 << 0 << 0 << 0 << 1;
        // The count alone decides how many alarms there are; keys that are absent read as 0 or an
        // empty sound.
        QTest::newRow("missing alarm keys") << "<alarm_num>1</alarm_num>" << std::vector<int>{} << 1 << 0 << 0
                                            << 0 << 0;
    }
    // clang-format on
    void handEdited()
    {
        QFETCH(QString, body);
        QFETCH(std::vector<int>, cities);
        QFETCH(int, alarms);
        QFETCH(int, lastDays);
        QFETCH(int, lastMode);
        QFETCH(int, lastSoundSize);
        QFETCH(int, shutEnable);
        ErrorRecorder errors;
        const QString path = Path("edited.xml");
        // The rows share one file name, which works because WriteAll truncates the file before
        // each load.
        WriteAll(path, ("<?xml version=\"1.0\" ?><xmlRoot><TIMER>" + body + "</TIMER></xmlRoot>").toUtf8());
        const TimerConfig c = kx::LoadTimerConfig(path.toStdString(), errors);
        // Values out of range or not numeric are corrected silently; the reporter must stay unused
        // as long as the XML is well-formed.
        QVERIFY(errors.reasons.empty());
        QCOMPARE(c.cityNumbers, cities);
        QCOMPARE(int(c.alarms.size()), alarms);
        // back() must not be called on an empty vector, so rows without alarms skip these checks.
        if (alarms > 0) {
            QCOMPARE(int(c.alarms.back().days), lastDays);
            QCOMPARE(c.alarms.back().ringMode, lastMode);
            QCOMPARE(int(c.alarms.back().sound.size()), lastSoundSize);
        }
        QCOMPARE(c.shutEnable, shutEnable);
    }

    // 65 under mode and 2 under sound_type: Saturday and Sunday, "1 Minute";
    // a stored ring mode 7 shows "Once" and is written back as 0.
    void ringModeThroughThePage()
    {
        const QString path = Path("modes.xml");
        WriteAll(path, "<?xml version=\"1.0\" ?><xmlRoot><TIMER><alarm_num>2</alarm_num>"
                       "<alarm01.check>1</alarm01.check><alarm01.mode>65</alarm01.mode>"
                       "<alarm01.sound_type>2</alarm01.sound_type><alarm01.sound>/a</alarm01.sound>"
                       "<alarm02.check>1</alarm02.check><alarm02.mode>2</alarm02.mode>"
                       "<alarm02.sound_type>7</alarm02.sound_type><alarm02.sound>/b</alarm02.sound>"
                       "</TIMER></xmlRoot>");
        FakeClock clock;
        kx::FakeMediaControl player;
        kx::AlarmScheduler scheduler(clock, player);
        TimerConfig c = kx::LoadTimerConfig(path.toStdString(), XmlErrorsToStderr());
        scheduler.SetAlarms(c.alarms);
        const kx::AlarmRowText first = kx::AlarmRow(scheduler.Alarms()[0]);
        // 65 is 64 + 1, so two bits of the mask are set and two day names appear.
        QCOMPARE(first.date, std::string(":Sa:Su"));
        QCOMPARE(first.mode, std::string("1 Minute"));
        QCOMPARE(kx::AlarmRow(scheduler.Alarms()[1]).mode, std::string("Once"));
        // The alarms are taken back from the scheduler before saving, so the file receives what
        // the program holds rather than what was first read.
        c.alarms = scheduler.Alarms();
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, XmlErrorsToStderr()));
        QVERIFY(Keys(path).contains("alarm02.sound_type=0"));
        QVERIFY(Keys(path).contains("alarm01.sound_type=2"));
    }

    // Not well-formed at start: one message, the defaults, and the file kept
    // aside instead of lost.
    void brokenAtStart()
    {
        ErrorRecorder errors;
        const QString path = Path("broken.xml");
        // The city_num element is closed by the wrong tag and the root is never closed, so parsing
        // fails.
        const QByteArray broken = "<?xml version=\"1.0\" ?><xmlRoot><TIMER><city_num>2</TIMER>";
        WriteAll(path, broken);
        const TimerConfig c = kx::LoadTimerConfig(path.toStdString(), errors);
        QCOMPARE(errors.reasons.size(), size_t(1));
        QVERIFY(c.cityNumbers.empty() && c.alarms.empty());
        // The copy must match byte for byte, since it is what the user has left of the old
        // settings.
        QCOMPARE(ReadAll(path + ".bad"), broken);
        // A readable file without keys has taken the place of the broken one, just as after a
        // first run.
        QCOMPARE(Keys(path), QStringList());
    }

    // The file broke while the program ran: the next save still writes
    // every setting, and the broken file is kept aside.
    void brokenBeforeSave()
    {
        ErrorRecorder errors;
        const QString path = Path("later.xml");
        TimerConfig c;
        c.cityNumbers = {5};
        c.alarms = {Alarm(1, 100, 2, 3, "/x.wav")};
        c.shutEnable = 1;
        c.shutTime = 77;
        // Saving works without an earlier load: the file doesn't exist yet and is created here.
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, errors));
        WriteAll(path, "not xml at all");
        // Nothing can be recovered from the file now, so the settings written must come from c
        // alone.
        QVERIFY(kx::SaveTimerConfig(path.toStdString(), c, errors));
        QVERIFY(!errors.reasons.empty());
        QCOMPARE(ReadAll(path + ".bad"), QByteArray("not xml at all"));
        // The recorder keeps adding up, so it is emptied to let the next check judge the load
        // alone.
        errors.reasons.clear();
        const TimerConfig back = kx::LoadTimerConfig(path.toStdString(), errors);
        QVERIFY(errors.reasons.empty());
        QCOMPARE(back.cityNumbers, c.cityNumbers);
        QVERIFY(back.alarms == c.alarms);
        QCOMPARE(back.shutTime, 77);
    }

    void missingFolder()
    {
        ErrorRecorder errors;
        // The parent folders don't exist, and neither loading nor saving is expected to create
        // them.
        const std::string path = Path("no/such/folder/timer.xml").toStdString();
        // Loading still returns usable defaults although no file can be created.
        const TimerConfig c = kx::LoadTimerConfig(path, errors);
        QVERIFY(c.cityNumbers.empty());
        TimerConfig some;
        some.cityNumbers = {1};
        // The false return is how a caller learns that the settings were not stored.
        QVERIFY(!kx::SaveTimerConfig(path, some, errors));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestClockConfig)
#include "tst_clock_config.moc"
