// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Alarm records, their texts and dialog values, and the scheduler driven by
// a fake clock and a fake sound control.
#include "clock/AlarmScheduler.h"
#include "clock/SecondTimer.h"
#include "media/FakeMediaControl.h"
#include "tests/clock/ClockFakes.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using kx::AlarmItem;
using kx::AlarmScheduler;

namespace {

// One bit for each weekday, Sunday being bit 0 and Saturday bit 6. Monday to Friday is 2 + 4 + 8 +
// 16 + 32 = 62 = 0x3E; adding Saturday's 64 and Sunday's 1 gives 0x7F.
constexpr std::uint32_t kMonToFri = 0x3E;
constexpr std::uint32_t kEveryDay = 0x7F;

// The stamp is read under the current TZ, so this gives the intended second only while the zone
// set by initTestCase is in force. The enabled flag keeps its default, and the tests that expect a
// ring rely on that default being on.
AlarmItem MakeAlarm(const char* localStamp, std::uint32_t days, int mode, const std::string& sound = "/snd/a.wav")
{
    AlarmItem a;
    a.time = std::uint32_t(Local(localStamp));
    a.days = days;
    a.ringMode = mode;
    a.sound = sound;
    return a;
}

// Sets the length only. Tests of the stop by time use 600 seconds, longer than the longest ring
// mode's five minutes, so that a silence cannot come from the clip running out.
kx::FakeMediaControl::Clip Clip(double seconds)
{
    kx::FakeMediaControl::Clip c;
    c.duration = seconds;
    return c;
}

// One scheduler with its clock and sound control; times are local.
struct Rig {
    // The scheduler is built from the clock and the player, so both must be declared before it;
    // they are then also destroyed after it.
    FakeClock clock;
    kx::FakeMediaControl player;
    AlarmScheduler scheduler{clock, player};

    // One tick: sets the clock to an absolute second and runs one check. Seconds that a test does
    // not pass in are seconds the scheduler never sees, which is how late ticks and steps back are
    // made. The sound is not advanced here; tests end it with Advance or ReachEnd.
    AlarmScheduler::CheckResult At(std::int64_t utc)
    {
        clock.now = utc;
        return scheduler.CheckAlarms();
    }
    AlarmScheduler::CheckResult At(const char* local) { return At(Local(local)); }
    // Searches the whole record of calls, so it stays true after the sound has been stopped or
    // another file opened.
    bool Opened(const std::string& path) const
    {
        const auto& c = player.Calls();
        return std::find(c.begin(), c.end(), "open " + path) != c.end();
    }
};

} // namespace

// The first tests call the text, dialog and timer functions directly. The scheduler tests build a
// Rig, hand it alarms and step it with At, then compare the returned indexes with the calls the
// player recorded. In a check result, started and failed are positions in the alarm list, and -1
// in started means that nothing rang.
class TestClockAlarms : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedTz> tz;

private slots:
    // Local() and the code under test both read the process's TZ, so the zone must be set before
    // any test runs. Berlin has daylight saving, which the spring and autumn rows need.
    void initTestCase() { tz = std::make_unique<ScopedTz>("Europe/Berlin"); }
    void cleanupTestCase() { tz.reset(); }

    // The names run from Monday to Sunday although Sunday is the lowest bit. Each name but
    // Monday's brings its own colon in front, so a set without Monday starts with one: 5 = 4 + 1
    // gives ":Tu:Su", while 2 gives plain "Mo".
    void dayText_data()
    {
        QTest::addColumn<uint>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("thursday") << 16u << ":Th";
        QTest::newRow("every day") << 127u << "Mo:Tu:We:Th:Fr:Sa:Su";
        QTest::newRow("tuesday sunday") << 5u << ":Tu:Su";
        QTest::newRow("monday") << 2u << "Mo";
        QTest::newRow("weekend") << 65u << ":Sa:Su";
        QTest::newRow("none") << 0u << "";
        // Bits above the seven weekdays are ignored: 0x182 still reads as Monday alone.
        QTest::newRow("unused bits") << (0x80u | 0x100u | 2u) << "Mo";
    }
    void dayText()
    {
        QFETCH(uint, days);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(kx::DayText(days)), text);
    }

    // Boxes run Monday..Sunday; Monday adds 2 ... Saturday 64, Sunday 1.
    void dayChecks_data()
    {
        QTest::addColumn<QString>("boxes"); // '1' = checked, Monday first
        QTest::addColumn<uint>("days");
        QTest::newRow("thursday only") << "0001000" << 16u;
        QTest::newRow("monday friday") << "1000100" << 0x22u;
        QTest::newRow("sunday only") << "0000001" << 1u;
        QTest::newRow("saturday only") << "0000010" << 64u;
        QTest::newRow("all") << "1111111" << 127u;
        QTest::newRow("none") << "0000000" << 0u;
    }
    // Checks both directions with the same row. For "1000100" boxes 0 and 4 are ticked, which
    // gives 2 + 32 = 0x22, and 0x22 must turn back into the same boxes.
    void dayChecks()
    {
        QFETCH(QString, boxes);
        QFETCH(uint, days);
        kx::DayChecks checks{};
        for (int i = 0; i < 7; ++i)
            checks[size_t(i)] = boxes[i] == QLatin1Char('1') ? 1 : 0;
        QCOMPARE(kx::DaysFromChecks(checks), days);
        QVERIFY(kx::ChecksFromDays(days) == checks);
    }

    // clang-format off
    void ringModes_data()
    {
        // Modes 0 and 1 end by their play count and have no time limit, shown as 0 minutes. Modes
        // 2 to 4 ask for 20 plays and also carry a limit in minutes, so the sound ends at
        // whichever comes first.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("dialogText");
        QTest::addColumn<int>("playCount");
        QTest::addColumn<int>("stopMinutes");
        QTest::newRow("once") << 0 << "Once" << "Once" << 1 << 0;
        QTest::newRow("twice") << 1 << "Twice" << "Twice" << 2 << 0;
        QTest::newRow("1 min") << 2 << "1 Minute" << "One minute" << 20 << 1;
        QTest::newRow("2 min") << 3 << "2 Minute" << "Two minute" << 20 << 2;
        QTest::newRow("5 min") << 4 << "5 Minute" << "Five minute" << 20 << 5;
    }
    // clang-format on
    void ringModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, listText);
        QFETCH(QString, dialogText);
        QFETCH(int, playCount);
        QFETCH(int, stopMinutes);
        QCOMPARE(QString(kx::RingModeListText(mode)), listText);
        QCOMPARE(QString(kx::RingModeDialogText(mode)), dialogText);
        QCOMPARE(kx::RingPlayCount(mode), playCount);
        QCOMPARE(kx::RingStopMinutes(mode), stopMinutes);

        // The scheduler gives the control that count before it opens the file.
        Rig r;
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, mode)});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 0);
        // std::search needs the two entries next to each other and in this order; finding each of
        // them somewhere in the record would not prove that the count was set before the open.
        const std::vector<std::string> expected = {"count " + std::to_string(playCount), "open /snd/a.wav"};
        QVERIFY(std::search(r.player.Calls().begin(), r.player.Calls().end(), expected.begin(), expected.end()) !=
                r.player.Calls().end());
        QVERIFY(r.player.Playing());
        QCOMPARE(r.player.PlayCount(), playCount);
        // Only a mode with a time limit leaves an index here; "Once" and "Twice" ring with -1. The
        // stop button is shown in either case.
        QCOMPARE(r.scheduler.TimedAlarm(), stopMinutes ? 0 : -1);
        QVERIFY(r.scheduler.StopAlarmShown());
    }

    // A stored ring mode outside 0..4 is shown as "Once" and kept as 0.
    void unknownRingMode()
    {
        // 5 is the first value past the valid range and -1 the last one before it. The text
        // function gives an empty text for them, so it is SetAlarms, by storing 0, that makes the
        // row read "Once".
        for (int mode : {7, -1, 5}) {
            QCOMPARE(QString(kx::RingModeListText(mode)), QString());
            Rig r;
            r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, mode)});
            QCOMPARE(r.scheduler.Alarms()[0].ringMode, 0);
            QCOMPARE(kx::AlarmRow(r.scheduler.Alarms()[0]).mode, std::string("Once"));
        }
    }

    void alarmRow()
    {
        AlarmItem a = MakeAlarm("2019-11-03 06:05:04", 0x22, kx::RING_2MIN, "/home/u/wake up.mp3");
        kx::AlarmRowText row = kx::AlarmRow(a);
        QCOMPARE(row.time, std::string("06:05:04"));
        // The date column shows the weekdays of the mask, here 2 + 32, and not the calendar date
        // held in the stored time.
        QCOMPARE(row.date, std::string("Mo:Fr"));
        QCOMPARE(row.sound, std::string("/home/u/wake up.mp3"));
        QCOMPARE(row.mode, std::string("2 Minute"));
        QVERIFY(row.checked);
        // The row's tick follows the enabled flag and nothing else in the record.
        a.enabled = 0;
        QVERIFY(!kx::AlarmRow(a).checked);
    }

    void dialogValues()
    {
        const std::int64_t now = Local("2024-01-10 09:15:00");
        // A new alarm opens with the current time, all seven days, "Once" and no sound file.
        const kx::AlarmDialogValues fresh = kx::NewAlarmValues(now);
        QCOMPARE(fresh.alarmTime, now);
        QVERIFY(fresh.dayChecks == (kx::DayChecks{1, 1, 1, 1, 1, 1, 1}));
        QCOMPARE(fresh.ringMode, 0);
        QVERIFY(fresh.soundFile.empty());

        // days 0x22 opens with Monday and Friday only.
        AlarmItem stored = MakeAlarm("2024-01-10 06:00:00", 0x22, kx::RING_TWICE, "/snd/old.wav");
        // Switched off on purpose, so that the enabled flag found after the edit can only have
        // come from ApplyAlarmEdit.
        stored.enabled = 0;
        kx::AlarmDialogValues v = kx::EditAlarmValues(stored);
        QVERIFY(v.dayChecks == (kx::DayChecks{1, 0, 0, 0, 1, 0, 0}));
        QCOMPARE(v.alarmTime, std::int64_t(stored.time));
        QCOMPARE(v.soundFile, std::string("/snd/old.wav"));
        QCOMPARE(v.ringMode, 1);

        // An emptied file box keeps the old sound; edit enables the alarm.
        v.soundFile.clear();
        v.dayChecks = {0, 0, 0, 1, 0, 0, 0};
        v.ringMode = kx::RING_5MIN;
        v.alarmTime = Local("2024-01-10 06:45:00");
        // The edit works in place on the record it is given, so it runs on a copy. Thursday alone
        // is box 3, which gives days 16.
        AlarmItem edited = stored;
        kx::ApplyAlarmEdit(edited, v);
        QCOMPARE(edited.enabled, 1);
        QCOMPARE(edited.days, 16u);
        QCOMPARE(edited.ringMode, 4);
        QCOMPARE(edited.sound, std::string("/snd/old.wav"));
        QCOMPARE(kx::AlarmTimeText(edited.time), std::string("06:45:00"));
        v.soundFile = "/snd/new.wav";
        kx::ApplyAlarmEdit(edited, v);
        QCOMPARE(edited.sound, std::string("/snd/new.wav"));

        // Add keeps the low 32 bits of the picker and an empty file.
        kx::AlarmDialogValues add = kx::NewAlarmValues(now);
        // 2^32 + 1234 does not fit the record's 32-bit time; the upper part is dropped and 1234
        // remains. Ring mode 9 lies outside 0..4 and becomes 0.
        add.alarmTime = (std::int64_t(1) << 32) + 1234;
        add.ringMode = 9;
        const AlarmItem added = kx::AlarmFromDialog(add);
        QCOMPARE(added.time, 1234u);
        QCOMPARE(added.ringMode, 0);
        QCOMPARE(added.days, 127u);
        // Unlike an edit, a new alarm has no earlier sound to fall back on, so the empty path is
        // kept.
        QVERIFY(added.sound.empty());
        QCOMPARE(added.enabled, 1);
    }

    // The picker changes the time of day and keeps the date, also across a
    // change of daylight saving between the two.
    void pickerKeepsDate()
    {
        const std::int64_t winter = Local("2024-01-10 09:15:00");
        QCOMPARE(kx::WithLocalTimeOfDay(winter, 7, 30, 0), Local("2024-01-10 07:30:00"));
        // Noon is already summer time and 01:00 is still winter time, so they lie 10 hours apart,
        // not the 11 the clock face suggests. Subtracting 11 hours of seconds would land on 00:00,
        // so the result has to be worked out from the calendar fields.
        const std::int64_t summerDay = Local("2024-03-31 12:00:00");
        QCOMPARE(kx::WithLocalTimeOfDay(summerDay, 1, 0, 0), Local("2024-03-31 01:00:00"));
        QCOMPARE(kx::WithLocalTimeOfDay(summerDay, 23, 0, 0), Local("2024-03-31 23:00:00"));
    }

    // Three outcomes: an empty path gives the fixed warning, a file that cannot be opened gives
    // the control's own reason, and a good file gives an empty text and stays open in the control
    // that was passed in.
    void soundWarning()
    {
        kx::FakeMediaControl preview;
        preview.FailOpen("/snd/notes.txt", "The file has no sound that can be played.");
        QCOMPARE(kx::AlarmSoundWarning("", preview), std::string(kx::kNoSoundWarning));
        QCOMPARE(std::string(kx::kNoSoundWarning), std::string("This alarm will not ring without a sound file"));
        QCOMPARE(kx::AlarmSoundWarning("/snd/notes.txt", preview),
                 std::string("The file has no sound that can be played."));
        QCOMPARE(kx::AlarmSoundWarning("/snd/a.wav", preview), std::string());
        QCOMPARE(preview.FileName(), std::string("/snd/a.wav"));
    }

    // The delay aims 5 ms past the next full second, as 1005 minus the milliseconds already gone
    // in this one: 0 gives 1005, 500 gives 505 and 999 gives 6.
    void msUntilNextTick_data()
    {
        QTest::addColumn<qint64>("utcMs");
        QTest::addColumn<int>("delay");
        QTest::newRow("on the second") << qint64(1700000000000) << 1005;
        QTest::newRow("just after") << qint64(1700000000002) << 1003;
        QTest::newRow("half way") << qint64(1700000000500) << 505;
        QTest::newRow("late") << qint64(1700000000999) << 6;
        // The remainder must count up from the start of the second for negative times too: -1 is
        // 999 ms into its second and gives 6. The plain C++ remainder of -1 would give 1006.
        QTest::newRow("before 1970") << qint64(-1) << 6;
    }
    void msUntilNextTick()
    {
        QFETCH(qint64, utcMs);
        QFETCH(int, delay);
        QCOMPARE(kx::MsUntilNextTick(utcMs), delay);
    }

    // Timer 1 aligns itself to the wall clock it is handed: armed from its
    // reading at the start and again at every tick, whatever the last
    // interval was.
    void secondTimerRearmsFromTheClock()
    {
        qint64 utcMs = 1700000000300; // 300 ms into a second
        int ticks = 0;
        QList<int> armed;
        // The timer gets two callbacks, one to run at each tick and one to read the clock. The
        // reading stands still until the test changes it, while the waiting is done in real time.
        kx::SecondTimer timer([&] { ++ticks; }, [&] { return utcMs; });
        QVERIFY(!timer.IsActive());
        timer.Start();
        QVERIFY(timer.IsActive());
        // 1005 - 300 = 705.
        QCOMPARE(timer.ArmedMs(), 705);

        // The clock now reads late in a second: each tick re-arms at 6 ms
        // (a fixed 1000 ms interval would keep the lateness).
        utcMs = 1700000000999;
        // The timer is still armed with 705 ms; starting it again makes it read the new time at
        // once.
        timer.Stop();
        timer.Start();
        QCOMPARE(timer.ArmedMs(), 6);
        // Three ticks of about 6 ms need little time; the five seconds are only an upper limit for
        // a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        QCOMPARE(timer.ArmedMs(), 6);
        QVERIFY(timer.IsActive());

        // A tick just after the second starts waits for the next one.
        utcMs = 1700000001005;
        // 5 ms into the second gives 1005 - 5 = 1000. The interval changes only when the tick
        // already armed has fired and read the new time, so the test has to wait for it.
        QTRY_VERIFY_WITH_TIMEOUT(timer.ArmedMs() == 1000, 5000);

        timer.Stop();
        QVERIFY(!timer.IsActive());
        // Counted after Stop, then compared once the event loop has run for a while.
        const int stopped = ticks;
        QTest::qWait(50);
        QCOMPARE(ticks, stopped);
    }

    // 07:30:00 Monday to Friday, "Once": rings those days only.
    void weekdays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("rings");
        QTest::newRow("monday") << "2024-01-08" << true;
        QTest::newRow("tuesday") << "2024-01-09" << true;
        QTest::newRow("wednesday") << "2024-01-10" << true;
        QTest::newRow("thursday") << "2024-01-11" << true;
        QTest::newRow("friday") << "2024-01-12" << true;
        QTest::newRow("saturday") << "2024-01-13" << false;
        QTest::newRow("sunday") << "2024-01-14" << false;
        // The alarm is stored with a winter time, 06:30 UTC, and must ring at 07:30 summer time,
        // 05:30 UTC. Comparing UTC times of day would ring it an hour late.
        QTest::newRow("summer monday") << "2024-07-08" << true;
    }
    void weekdays()
    {
        QFETCH(QString, date);
        QFETCH(bool, rings);
        Rig r;
        // The date in the record plays no part in when it rings; only the local time of day and
        // the weekday mask count.
        r.scheduler.SetAlarms({MakeAlarm("2023-12-01 07:30:00", kMonToFri, kx::RING_ONCE)});
        // Also gives the scheduler an earlier check, so the next tick is an ordinary one and not
        // its first.
        QCOMPARE(r.At((date + " 07:29:59").toLatin1().constData()).started, -1);
        QVERIFY(!r.Opened("/snd/a.wav"));
        QCOMPARE(r.At((date + " 07:30:00").toLatin1().constData()).started, rings ? 0 : -1);
        QCOMPARE(r.Opened("/snd/a.wav"), rings);
        QCOMPARE(r.player.Playing(), rings);
        QCOMPARE(r.scheduler.StopAlarmShown(), rings);
        if (rings)
            QCOMPARE(r.player.PlayCount(), 1);
        QCOMPARE(r.At((date + " 07:30:01").toLatin1().constData()).started, -1);
    }

    // Each row takes away one condition, the enabled flag, the sound or the days, and leaves the
    // other two in place.
    void notRinging_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<uint>("days");
        QTest::addColumn<QString>("sound");
        QTest::newRow("switched off in the file") << 0 << 0x7Fu << "/snd/a.wav";
        QTest::newRow("no sound") << 1 << 0x7Fu << "";
        QTest::newRow("no day") << 1 << 0u << "/snd/a.wav";
    }
    void notRinging()
    {
        QFETCH(int, enabled);
        QFETCH(uint, days);
        QFETCH(QString, sound);
        Rig r;
        AlarmItem a = MakeAlarm("2024-01-08 07:30:00", days, kx::RING_ONCE, sound.toStdString());
        a.enabled = enabled;
        r.scheduler.SetAlarms({a});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, -1);
        // The player must not be touched at all; even a play count set without an open would show
        // up here.
        QVERIFY(r.player.Calls().empty());
        QVERIFY(!r.scheduler.StopAlarmShown());
    }

    // Stopped by time once the mode's minutes have passed since the alarm's
    // second, counted as a whole time: across the hour and midnight too, at
    // the first tick after a missed second, and from the due second when the
    // tick that rang it came late.
    // clang-format off
    void stopByTime_data()
    {
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<uint>("days");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("firstTick"); // the tick that rings it; empty: the due second
        QTest::addColumn<QString>("lastPlaying");
        QTest::addColumn<QString>("stop");
        QTest::newRow("1 minute") << "2024-01-08 07:30:45" << kEveryDay << int(kx::RING_1MIN) << ""
                                  << "2024-01-08 07:31:44" << "2024-01-08 07:31:45";
        // 07:31:45 itself is never ticked. The stop must therefore test for a time reached or
        // passed, not for an equal second.
        QTest::newRow("1 minute, its second skipped") << "2024-01-08 07:30:45" << kEveryDay << int(kx::RING_1MIN) << ""
                                                      << "2024-01-08 07:31:40" << "2024-01-08 07:32:00";
        // Rung seven seconds late and still stopped at 07:31:45, because the minute runs from the
        // second the alarm was due.
        QTest::newRow("1 minute, rung by a late tick") << "2024-01-08 07:30:45" << kEveryDay << int(kx::RING_1MIN)
                                                       << "2024-01-08 07:30:52"
                                                       << "2024-01-08 07:31:44" << "2024-01-08 07:31:45";
        QTest::newRow("2 minute") << "2024-01-08 07:30:45" << kEveryDay << int(kx::RING_2MIN) << ""
                                  << "2024-01-08 07:32:44" << "2024-01-08 07:32:45";
        QTest::newRow("5 minute at 10:58") << "2024-01-08 10:58:00" << kEveryDay << int(kx::RING_5MIN) << ""
                                           << "2024-01-08 11:02:59" << "2024-01-08 11:03:00";
        QTest::newRow("5 minute, rung 40 s late") << "2024-01-08 10:58:00" << kEveryDay << int(kx::RING_5MIN)
                                                  << "2024-01-08 10:58:40"
                                                  << "2024-01-08 11:02:59" << "2024-01-08 11:03:00";
        // The stop falls on Tuesday while the mask holds Monday only, so the weekday must not be
        // asked again when stopping.
        QTest::newRow("over midnight, monday only") << "2024-01-08 23:59:30" << 2u << int(kx::RING_1MIN) << ""
                                                    << "2024-01-09 00:00:29" << "2024-01-09 00:00:30";
    }
    // clang-format on
    void stopByTime()
    {
        QFETCH(QString, alarm);
        QFETCH(uint, days);
        QFETCH(int, mode);
        QFETCH(QString, firstTick);
        QFETCH(QString, lastPlaying);
        QFETCH(QString, stop);
        Rig r;
        r.player.AddClip("/snd/a.wav", Clip(600.0));
        r.scheduler.SetAlarms({MakeAlarm(alarm.toLatin1().constData(), days, mode)});
        const std::int64_t due = Local(alarm.toLatin1().constData());
        const std::int64_t first = firstTick.isEmpty() ? due : Local(firstTick.toLatin1().constData());
        // This earlier check is needed by the rows with a late first tick. Without it that tick
        // would be the scheduler's first, which rings only alarms due in its own second.
        QCOMPARE(r.At(due - 1).started, -1);
        QCOMPARE(r.At(first).started, 0);
        // Ticks every second up to the last one that may still play, so a stop that comes too
        // early is caught where it happens.
        for (std::int64_t t = first + 1; t <= Local(lastPlaying.toLatin1().constData()); ++t) {
            QVERIFY(!r.At(t).stoppedByTime);
            QVERIFY(r.player.Playing());
        }
        QVERIFY(r.At(stop.toLatin1().constData()).stoppedByTime);
        QVERIFY(!r.player.Playing());
        // A stop by time also rewinds the sound, hides the stop button and forgets the timed
        // alarm.
        QCOMPARE(r.player.CurrentPosition(), 0.0);
        QVERIFY(!r.scheduler.StopAlarmShown());
        QCOMPARE(r.scheduler.TimedAlarm(), -1);
    }

    // A later "Once" alarm plays to its end: the earlier timed alarm's stop
    // rule is gone, whether its sound was stopped or ended by itself.
    void laterSoundNotCut_data()
    {
        QTest::addColumn<bool>("pressStop");
        QTest::newRow("StopAlarm pressed") << true;
        QTest::newRow("timed sound ended by itself") << false;
    }
    // The first alarm's minute would end at 07:31:00, in the middle of the second sound, which
    // starts at 07:30:30. The loop runs on to 07:32:00 to pass that moment.
    void laterSoundNotCut()
    {
        QFETCH(bool, pressStop);
        Rig r;
        r.player.AddClip("/snd/short.wav", Clip(1.0));
        r.player.AddClip("/snd/long.wav", Clip(600.0));
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_1MIN, "/snd/short.wav"),
                               MakeAlarm("2024-01-08 07:30:30", kEveryDay, kx::RING_ONCE, "/snd/long.wav")});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 0);
        QCOMPARE(r.scheduler.TimedAlarm(), 0);
        r.At("2024-01-08 07:30:10");
        if (pressStop) {
            r.scheduler.StopAlarm();
            QVERIFY(!r.scheduler.StopAlarmShown());
        } else {
            // A one-second clip played 20 times ends after 20 seconds, so 25 takes it past its end
            // without any stop from the scheduler.
            r.player.Advance(25); // twenty plays of one second
            QCOMPARE(r.player.CurrentPosition(), 0.0);
            QVERIFY(r.scheduler.StopAlarmShown()); // stays until pressed
        }
        for (std::int64_t t = Local("2024-01-08 07:30:11"); t <= Local("2024-01-08 07:32:00"); ++t) {
            const auto result = r.At(t);
            QVERIFY(!result.stoppedByTime);
            if (t == Local("2024-01-08 07:30:30"))
                QCOMPARE(result.started, 1);
        }
        QVERIFY(r.player.Playing());
        QCOMPARE(r.player.FileName(), std::string("/snd/long.wav"));
        const auto& calls = r.player.Calls();
        // Searches from this open onwards, since in the pressed row the first sound may have left
        // a "stop" earlier in the record.
        const auto opened = std::find(calls.begin(), calls.end(), "open /snd/long.wav");
        QVERIFY(opened != calls.end());
        QVERIFY(std::find(opened, calls.end(), "stop") == calls.end());
        QVERIFY(r.scheduler.StopAlarmShown());
    }

    // Due while another sound plays: skipped, and not rung later.
    void dueWhileAnotherPlays()
    {
        // The second alarm comes due at 07:30:05, while the first sound is playing. Once that
        // second has been checked it is spent, so the silence after ReachEnd does not bring the
        // alarm back.
        Rig r;
        r.player.AddClip("/snd/a.wav", Clip(600.0));
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_ONCE),
                               MakeAlarm("2024-01-08 07:30:05", kEveryDay, kx::RING_ONCE, "/snd/b.wav")});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 0);
        for (std::int64_t t = Local("2024-01-08 07:30:01"); t <= Local("2024-01-08 07:30:10"); ++t)
            QCOMPARE(r.At(t).started, -1);
        r.player.ReachEnd();
        QCOMPARE(r.player.CurrentPosition(), 0.0);
        for (std::int64_t t = Local("2024-01-08 07:30:11"); t <= Local("2024-01-08 07:31:00"); ++t)
            QCOMPARE(r.At(t).started, -1);
        QVERIFY(!r.Opened("/snd/b.wav"));
    }

    // Two alarms due in the same second: the first in list order rings.
    void sameSecondFirstWins()
    {
        // The first alarm makes the player busy, and the second is then passed over like any alarm
        // that is due during another sound. It is not queued.
        Rig r;
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_ONCE, "/snd/a.wav"),
                               MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_TWICE, "/snd/b.wav")});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 0);
        QVERIFY(!r.Opened("/snd/b.wav"));
    }

    // clang-format off
    void lateTick_data()
    {
        // A check covers the seconds after the previous check up to and including now, as long as
        // the two are less than 60 seconds apart: 59 still rings, 60 does not. A first check, or
        // one after a longer gap, covers its own second only.
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<uint>("days");
        QTest::addColumn<QString>("previous");  // empty: the first check
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("rings");
        const QString a = "2024-01-08 07:30:00";
        QTest::newRow("on time") << a << kEveryDay << "2024-01-08 07:29:59" << "2024-01-08 07:30:00" << true;
        QTest::newRow("second skipped") << a << kEveryDay << "2024-01-08 07:29:58" << "2024-01-08 07:30:03" << true;
        QTest::newRow("59 s apart") << a << kEveryDay << "2024-01-08 07:29:30" << "2024-01-08 07:30:29" << true;
        QTest::newRow("a minute apart") << a << kEveryDay << "2024-01-08 07:29:30" << "2024-01-08 07:30:30" << false;
        QTest::newRow("an hour apart") << a << kEveryDay << "2024-01-08 06:30:00" << "2024-01-08 07:30:10" << false;
        QTest::newRow("first check after it") << a << kEveryDay << "" << "2024-01-08 07:30:01" << false;
        QTest::newRow("first check at it") << a << kEveryDay << "" << "2024-01-08 07:30:00" << true;
        // The weekday is that of the second the alarm was due, Monday 23:59:59, and not that of
        // the Tuesday tick that finds it.
        QTest::newRow("monday's last second, late on tuesday")
            << "2024-01-08 23:59:59" << 2u << "2024-01-08 23:59:58" << "2024-01-09 00:00:01" << true;
        // The seconds covered include 00:00:00, but that midnight belongs to Tuesday, which the
        // mask does not hold.
        QTest::newRow("tuesday's first second is not monday's")
            << "2024-01-08 00:00:00" << 2u << "2024-01-08 23:59:58" << "2024-01-09 00:00:02" << false;
    }
    // clang-format on
    void lateTick()
    {
        QFETCH(QString, alarm);
        QFETCH(uint, days);
        QFETCH(QString, previous);
        QFETCH(QString, now);
        QFETCH(bool, rings);
        Rig r;
        r.scheduler.SetAlarms({MakeAlarm(alarm.toLatin1().constData(), days, kx::RING_ONCE)});
        // With an empty previous time no check is made, so the tick below is the scheduler's
        // first.
        if (!previous.isEmpty())
            QCOMPARE(r.At(previous.toLatin1().constData()).started, -1);
        QCOMPARE(r.At(now.toLatin1().constData()).started, rings ? 0 : -1);
        QCOMPARE(r.Opened("/snd/a.wav"), rings);
    }

    // Daylight saving in Berlin (both days are Sundays): on 2024-03-31 the
    // clocks skip from 02:00 to 03:00 (at 01:00 UTC), on 2024-10-27 they go
    // back from 03:00 to 02:00 (at 01:00 UTC). An alarm rings once a date:
    // at the first second after the jump when its time is skipped, the
    // first time only when its time comes twice. Ticks every second through
    // UTC ranges; the UTC seconds at which it rang.
    // clang-format off
    void daylightSaving_data()
    {
        QTest::addColumn<QString>("alarm");     // local time of day
        QTest::addColumn<uint>("days");
        QTest::addColumn<QStringList>("ranges");  // "UTC from|UTC to"
        QTest::addColumn<QStringList>("rang");    // UTC
        // In UTC, so each real second is ticked once whatever the local clock does. In local time
        // this runs from 00:59:58 to 04:00:00, with 01:59:59 followed directly by 03:00:00.
        const QStringList spring = {"2024-03-30 23:59:58|2024-03-31 02:00:00"};
        // In local time from 01:59:58 summer time to 04:00:00 winter time, so the hour from 02:00
        // to 03:00 is passed twice.
        const QStringList autumn = {"2024-10-26 23:59:58|2024-10-27 03:00:00"};
        const uint sunday = 1u, saturday = 64u;
        QTest::newRow("skipped 02:30 rings at 03:00")
            << "02:30:00" << kEveryDay << spring << QStringList{"2024-03-31 01:00:00"};
        QTest::newRow("skipped 02:00 rings at 03:00")
            << "02:00:00" << kEveryDay << spring << QStringList{"2024-03-31 01:00:00"};
        QTest::newRow("skipped 02:59:59 rings at 03:00")
            << "02:59:59" << kEveryDay << spring << QStringList{"2024-03-31 01:00:00"};
        QTest::newRow("03:00 after the jump") << "03:00:00" << kEveryDay << spring << QStringList{"2024-03-31 01:00:00"};
        QTest::newRow("01:59:59 before the jump")
            << "01:59:59" << kEveryDay << spring << QStringList{"2024-03-31 00:59:59"};
        QTest::newRow("skipped, sunday only") << "02:30:00" << sunday << spring << QStringList{"2024-03-31 01:00:00"};
        // The skipped time belongs to Sunday's date, so an alarm for Saturday must not be caught
        // up after the jump.
        QTest::newRow("skipped, saturday only") << "02:30:00" << saturday << spring << QStringList{};
        // On the next day 02:30 exists again and is 00:30 UTC. The second range shows that
        // catching up a skipped time does not use up or shift the following day's ring.
        QTest::newRow("skipped, then the next day as usual")
            << "02:30:00" << kEveryDay
            << QStringList{"2024-03-31 00:59:58|2024-03-31 01:00:02", "2024-04-01 00:29:58|2024-04-01 00:30:02"}
            << QStringList{"2024-03-31 01:00:00", "2024-04-01 00:30:00"};
        // The ticks are 30 seconds apart, within the limit for late ticks, so the skipped alarm
        // rings at the first tick after the jump, 20 seconds past it.
        QTest::newRow("skipped, the jump between two late ticks")
            << "02:30:00" << kEveryDay << QStringList{"2024-03-31 00:59:50|2024-03-31 00:59:50",
                                                      "2024-03-31 01:00:20|2024-03-31 01:00:20"}
            << QStringList{"2024-03-31 01:00:20"};
        // The first 02:30 is summer time, 00:30 UTC. The second is winter time, 01:30 UTC, and
        // must stay silent.
        QTest::newRow("repeated 02:30 rings once")
            << "02:30:00" << kEveryDay << autumn << QStringList{"2024-10-27 00:30:00"};
        QTest::newRow("repeated 02:00 rings once")
            << "02:00:00" << kEveryDay << autumn << QStringList{"2024-10-27 00:00:00"};
        QTest::newRow("repeated 02:59:59 rings once")
            << "02:59:59" << kEveryDay << autumn << QStringList{"2024-10-27 00:59:59"};
        QTest::newRow("03:00 comes once, after the repeat")
            << "03:00:00" << kEveryDay << autumn << QStringList{"2024-10-27 02:00:00"};
        QTest::newRow("01:59:59 before the repeat")
            << "01:59:59" << kEveryDay << autumn << QStringList{"2024-10-26 23:59:59"};
        QTest::newRow("repeated, sunday only") << "02:30:00" << sunday << autumn << QStringList{"2024-10-27 00:30:00"};
        // The start is at 02:45 summer time. The scheduler never saw the first 02:30, yet the
        // second one still counts as a repeat and does not ring.
        QTest::newRow("started during the repeat, after the first 02:30")
            << "02:30:00" << kEveryDay << QStringList{"2024-10-27 00:45:00|2024-10-27 02:00:00"} << QStringList{};
        // The start is at 02:15 winter time, already in the repeated hour, and here the 02:30 that
        // follows does ring, at 01:30 UTC. Compare the row above, which starts before the clocks
        // go back.
        QTest::newRow("started in the repeated hour, before its 02:30")
            << "02:30:00" << kEveryDay << QStringList{"2024-10-27 01:15:00|2024-10-27 02:00:00"}
            << QStringList{"2024-10-27 01:30:00"};
    }
    // clang-format on
    void daylightSaving()
    {
        QFETCH(QString, alarm);
        QFETCH(uint, days);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, rang);
        Rig r;
        // The date only completes the stamp; it is a winter day on which each time of day used
        // here exists exactly once.
        r.scheduler.SetAlarms({MakeAlarm(("2024-01-10 " + alarm).toLatin1().constData(), days, kx::RING_ONCE)});
        QStringList got;
        for (const QString& range : ranges) {
            const QStringList ends = range.split('|');
            for (std::int64_t t = Utc(ends[0].toLatin1().constData()); t <= Utc(ends[1].toLatin1().constData()); ++t)
                if (r.At(t).started == 0) {
                    // A shift of 0 writes the time in UTC, the form of the expected list. Local
                    // text could not tell the two 02:30s apart.
                    got << QString::fromStdString(kx::DateText(kx::ShiftedTm(t, 0)) + " " +
                                                  kx::TimeText(kx::ShiftedTm(t, 0)));
                    r.player.ReachEnd(); // a sound still playing would hide a second ring
                }
        }
        QCOMPARE(got, rang);
    }

    // A second is checked once: a second tick within it, or a small step
    // back of the clock, does not ring the alarm again.
    void secondCheckedOnce()
    {
        Rig r;
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_ONCE)});
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 0);
        // Without the stop the sound would still be playing, and a busy player alone would keep
        // the alarm from ringing again.
        r.scheduler.StopAlarm();
        QCOMPARE(r.At("2024-01-08 07:30:00").started, -1);
        // Steps back five seconds and then runs through 07:30:00 once more. The second was already
        // checked, so passing it again must not count.
        for (std::int64_t t = Local("2024-01-08 07:29:55"); t <= Local("2024-01-08 07:30:05"); ++t)
            QCOMPARE(r.At(t).started, -1);
        QCOMPARE(std::count(r.player.Calls().begin(), r.player.Calls().end(), "open /snd/a.wav"), 1);
    }

    // A sound that cannot be opened starts nothing; the next due alarm may.
    void openFailure()
    {
        // Unlike a sound that plays, a failed open does not block the rest of the list: the result
        // carries index 0 with its reason as failed and index 1 as started. The failed alarm's
        // one-minute limit must not stay behind, hence the -1.
        Rig r;
        r.player.FailOpen("/snd/gone.wav", "No such file: /snd/gone.wav");
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_1MIN, "/snd/gone.wav"),
                               MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_ONCE, "/snd/b.wav")});
        const auto result = r.At("2024-01-08 07:30:00");
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.reason, std::string("No such file: /snd/gone.wav"));
        QCOMPARE(result.started, 1);
        QCOMPARE(r.scheduler.TimedAlarm(), -1);
        QCOMPARE(r.player.FileName(), std::string("/snd/b.wav"));
    }

    void listLimits()
    {
        Rig r;
        // The modes run 0, 1, 2, 3, 4 and over again, so the records can be told apart: mode 1 at
        // index 0 after the delete shows that the second record moved up.
        for (int i = 0; i < kx::kMaxAlarms; ++i)
            QVERIFY(r.scheduler.AddAlarm(MakeAlarm("2024-01-08 07:30:00", kEveryDay, i % 5)));
        QVERIFY(!r.scheduler.AddAlarm(MakeAlarm("2024-01-08 08:00:00", kEveryDay, 0)));
        QCOMPARE(r.scheduler.Count(), kx::kMaxAlarms);

        // Edit with fifteen alarms works like with fewer.
        kx::AlarmDialogValues v = kx::EditAlarmValues(r.scheduler.Alarms()[14]);
        v.dayChecks = {0, 0, 0, 1, 0, 0, 0};
        QVERIFY(r.scheduler.EditAlarm(14, v));
        QCOMPARE(r.scheduler.Alarms()[14].days, 16u);
        // 15 is one past the last index of the full list. Edit and delete refuse it, and -1 too,
        // by returning false.
        QVERIFY(!r.scheduler.EditAlarm(15, v));
        QVERIFY(!r.scheduler.EditAlarm(-1, v));

        QVERIFY(!r.scheduler.DeleteAlarm(15));
        QVERIFY(!r.scheduler.DeleteAlarm(-1));
        QVERIFY(r.scheduler.DeleteAlarm(0));
        QCOMPARE(r.scheduler.Count(), 14);
        QCOMPARE(r.scheduler.Alarms()[0].ringMode, 1); // the later records moved up

        // Adding one too many is refused, but a list of 20 set as a whole is cut to the limit.
        std::vector<AlarmItem> many(20, MakeAlarm("2024-01-08 07:30:00", kEveryDay, 0));
        r.scheduler.SetAlarms(many);
        QCOMPARE(r.scheduler.Count(), kx::kMaxAlarms);
    }

    // Deleting the ringing alarm keeps its stop by time; deleting an earlier
    // one moves its index.
    void deleteWhileRinging()
    {
        Rig r;
        r.player.AddClip("/snd/a.wav", Clip(600.0));
        r.scheduler.SetAlarms({MakeAlarm("2024-01-08 06:00:00", kEveryDay, kx::RING_ONCE, "/snd/x.wav"),
                               MakeAlarm("2024-01-08 07:30:00", kEveryDay, kx::RING_1MIN)});
        // The alarm at 06:00 stays silent because this is the first check, which looks at its own
        // second only.
        QCOMPARE(r.At("2024-01-08 07:30:00").started, 1);
        QVERIFY(r.scheduler.DeleteAlarm(0));
        QCOMPARE(r.scheduler.TimedAlarm(), 0);
        QVERIFY(r.scheduler.DeleteAlarm(0));
        // With its record gone the ringing alarm has no index any more, but the stop still comes
        // at 07:31:00. The end time must therefore be kept apart from the list.
        QCOMPARE(r.scheduler.TimedAlarm(), -1);
        QVERIFY(!r.At("2024-01-08 07:30:59").stoppedByTime);
        QVERIFY(r.At("2024-01-08 07:31:00").stoppedByTime);
        QVERIFY(!r.player.Playing());
    }

    // Sorted by local time of day whatever the date part; a timed alarm's
    // index follows it.
    void sortAlarms()
    {
        Rig r;
        r.player.AddClip("/snd/a.wav", Clip(600.0));
        // The dates are mixed on purpose, so sorting by the full stored time would give another
        // order. The timed alarm stands first, with the latest time of day, and has to move the
        // whole way.
        r.scheduler.SetAlarms({MakeAlarm("2024-01-01 22:00:00", kEveryDay, kx::RING_5MIN),
                               MakeAlarm("2024-05-05 07:30:00", kEveryDay, 0, "/snd/b.wav"),
                               MakeAlarm("2023-02-02 13:00:00", kEveryDay, 0, "/snd/c.wav"),
                               MakeAlarm("2024-07-07 07:15:30", kEveryDay, 0, "/snd/d.wav"),
                               MakeAlarm("2024-01-01 07:30:00", kEveryDay, 0, "/snd/e.wav")});
        QCOMPARE(r.At("2024-01-08 22:00:00").started, 0);
        r.scheduler.SortAlarms();
        std::vector<std::string> order;
        for (const AlarmItem& a : r.scheduler.Alarms())
            order.push_back(kx::AlarmTimeText(a.time) + " " + a.sound);
        // Two alarms share 07:30:00; b stood before e in the list and stays before it, although
        // its date is later.
        const std::vector<std::string> expected = {"07:15:30 /snd/d.wav", "07:30:00 /snd/b.wav", "07:30:00 /snd/e.wav",
                                                   "13:00:00 /snd/c.wav", "22:00:00 /snd/a.wav"};
        QCOMPARE(order, expected);
        // The ringing alarm went from index 0 to 4 and the scheduler's index went with it; left at
        // 0 it would point to another record.
        QCOMPARE(r.scheduler.TimedAlarm(), 4);
    }
};

// No widgets are used, so a core application without a display is enough; it still provides the
// event loop that the second timer's test waits in.
QTEST_GUILESS_MAIN(TestClockAlarms)
#include "tst_clock_alarms.moc"
