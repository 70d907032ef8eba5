// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The daily power-off: the shut-down line, the rule that makes it due, the
// warning and the request, with a fake clock and a power-off recorder.
#include "clock/ShutdownTimer.h"
#include "tests/clock/ClockFakes.h"

#include <QStringList>
#include <QtTest>

#include <memory>

using kx::ShutdownTimer;
using Event = kx::ShutdownTimer::Event;

namespace {

// Gives the stored form of a set time: a whole UTC instant whose local time of day is hms. In
// Berlin "22:30:00" becomes 1704144600, 2024-01-01 21:30 UTC. The rule rows run on other dates and
// still fall due, so the day in the value does not count, just its local time of day.
std::int32_t SetTime(const QString& hms)
{
    return std::int32_t(Local(("2024-01-01 " + hms).toLatin1().constData()));
}

// Log stamps are local time, so a check made at 00:30 UTC on 2024-10-27 reads "02:30:00" and the
// expected events can be written as a user in Berlin would see them.
QString Stamp(std::int64_t utc)
{
    const std::tm t = kx::LocalTm(utc);
    return QString::fromStdString(kx::DateText(t) + " " + kx::TimeText(t));
}

// One timer with its own fakes. A test applies a setting, plays steps through Run, then compares
// log and recorder.calls; a fresh Rig per row keeps the day's state of one row out of the next.
struct Rig {
    FakeClock clock;
    PowerOffRecorder recorder;
    // Built from the two members above, so it must stay declared after them: members are
    // constructed in declaration order.
    ShutdownTimer timer{clock, recorder};
    QStringList log;

    // One check at one moment. The clock has to be set before CheckShutdown, which judges by the
    // time it reads there. A check that returns None leaves no log entry, so log holds just the
    // seconds where something happened.
    void Tick(std::int64_t utc)
    {
        clock.now = utc;
        switch (timer.CheckShutdown()) {
        case Event::None: break;
        case Event::WarningStarted: log << Stamp(utc) + " warning"; break;
        case Event::PoweredOff: log << Stamp(utc) + " powered off"; break;
        case Event::PowerOffFailed: log << Stamp(utc) + " failed"; break;
        case Event::Skipped: log << Stamp(utc) + " skipped"; break;
        }
    }

    // Steps: "D hh:mm:ss" one check; "D hh:mm:ss-hh:mm:ss" a check each
    // second of that span (local times), "utc D hh:mm:ss|D hh:mm:ss" the
    // same in UTC; "jump D hh:mm:ss" the wall clock jumps there, no check (a
    // suspend or a clock set: the monotonic clock stands still); "cancel",
    // "now" (the warning's buttons); "set hh:mm:ss" and "off" (the dialog's
    // OK).
    void Run(const QStringList& steps)
    {
        // Whole-word steps are matched first, then prefixes; whatever is left is read as a date
        // with a time or span, so a misspelt command would end up parsed as a date.
        for (const QString& step : steps) {
            if (step == "cancel") {
                timer.CancelWarning();
            } else if (step == "now") {
                // The direct request returns its result to the caller and not as an Event, so it
                // is logged here without a time stamp.
                log << (timer.ShutdownSystem() ? "now ok" : "now failed");
            } else if (step.startsWith("set ")) {
                timer.SetSetting(1, SetTime(step.mid(4)));
            } else if (step == "off") {
                // Passes the stored time back unchanged, so just the switch differs and the row
                // tests the switch alone.
                timer.SetSetting(0, timer.ShutTime());
            } else if (step.startsWith("jump ")) {
                // Jump takes a distance, not a target: from 22:30:10 to 22:40:00 it is given 590
                // seconds. Assigning clock.now, as Tick does, would not express a sleep.
                clock.Jump(Local(step.mid(5).toLatin1().constData()) - clock.now);
            } else if (step.startsWith("utc ")) {
                // The two ends are split at '|' because the dates contain hyphens; with a full
                // date at both ends, such a span may cross midnight.
                const QStringList ends = step.mid(4).split('|');
                const std::int64_t from = Utc(ends[0].toLatin1().constData());
                // With a single moment there is no second part, so the first end is used again and
                // the loop makes exactly one check.
                const std::int64_t to = Utc(ends.value(1, ends[0]).toLatin1().constData());
                for (std::int64_t t = from; t <= to; ++t)
                    Tick(t);
            } else {
                const QString date = step.left(10);
                // Cut off after the date, whose own hyphens would otherwise be split too. Both
                // ends share that date, so a local span cannot cross midnight: an end before the
                // start gives no check, which is why the midnight row uses two steps.
                const QStringList span = step.mid(11).split('-');
                const std::int64_t from = Local((date + " " + span[0]).toLatin1().constData());
                const std::int64_t to = Local((date + " " + span.value(1, span[0])).toLatin1().constData());
                // Counts UTC seconds, so a clock change inside the span adds no false checks:
                // 01:59:58 to 03:00:01 on 2024-03-31 is four checks, not an hour's worth.
                for (std::int64_t t = from; t <= to; ++t)
                    Tick(t);
            }
        }
    }
};

} // namespace

// The functions run with Berlin as the local zone, which has both a summer and a winter change for
// the rule rows. Qt Test calls initTestCase before the first test and cleanupTestCase after the
// last, and feeds a function from the one of the same name ending in _data.
class TestClockShutdown : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedTz> tz;

private slots:
    void initTestCase() { tz = std::make_unique<ScopedTz>("Europe/Berlin"); }
    void cleanupTestCase() { tz.reset(); }

    // clang-format off
    void shutdownLine_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("enable");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("line");
        // Zero is the start of 1970 in UTC, which a clock in Shanghai shows as 08:00:00; the line
        // prints the local time of day, not the stored number.
        QTest::newRow("first run at UTC+8") << "Asia/Shanghai" << 0 << qint64(0)
                                            << "[SHUT DOWN TIME] 08:00:00    [DISABLE SHUTDOWN]";
        QTest::newRow("switched on") << "Europe/Berlin" << 1 << qint64(1704749400)  // 2024-01-08 21:30 UTC
                                     << "[SHUT DOWN TIME] 22:30:00    [ENABLE  SHUTDOWN]";
        // The switch is kept as it was given: the line shows it as on, and ShutEnable still
        // returns -5 rather than 1.
        QTest::newRow("any non-zero is on") << "UTC" << -5 << qint64(45)
                                            << "[SHUT DOWN TIME] 00:00:45    [ENABLE  SHUTDOWN]";
        // A negative time is valid: -3600 is one hour before 1970 began, so 23:00:00 of the day
        // before.
        QTest::newRow("before 1970") << "UTC" << 0 << qint64(-3600)
                                     << "[SHUT DOWN TIME] 23:00:00    [DISABLE SHUTDOWN]";
    }
    // clang-format on
    void shutdownLine()
    {
        QFETCH(QString, zone);
        QFETCH(int, enable);
        QFETCH(qint64, time);
        QFETCH(QString, line);
        // Covers the fixture's Berlin zone for this row; it must be in place before the line is
        // made, since the text depends on the local zone.
        ScopedTz local(zone.toLatin1().constData());
        Rig r;
        r.timer.SetSetting(enable, std::int32_t(time));
        QCOMPARE(QString::fromStdString(r.timer.ShutdownLine()), line);
        QCOMPARE(r.timer.ShutEnable(), enable);
        QCOMPARE(r.timer.ShutTime(), std::int32_t(time));
    }

    // The dialog's picker shows the value widened with its sign; OK keeps
    // its low 32 bits.
    void pickerValue()
    {
        // Widening as unsigned would turn -3600 into 4294963696, a date in the next century.
        QCOMPARE(kx::PickerValue(-3600), std::int64_t(-3600));
        QCOMPARE(kx::PickerValue(0), std::int64_t(0));
        // 0x80000000 is 2147483648, one more than an int32 holds, and its low 32 bits read as the
        // smallest int32. In the next check the bit above the low 32 is dropped and 81000 remains.
        QCOMPARE(kx::ShutTimeFromPicker(std::int64_t(0x80000000)), std::int32_t(INT32_MIN));
        QCOMPARE(kx::ShutTimeFromPicker((std::int64_t(1) << 32) + 81000), std::int32_t(81000));
    }

    // clang-format off
    void rule_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("powerOffs");
        QTest::newRow("due when the time passes")
            << "22:30:00" << QStringList{"2024-01-08 22:29:50-22:30:00"}
            << QStringList{"2024-01-08 22:30:00 warning"} << 0;
        // The warning starts with 60 seconds at 22:30:00 and the request comes at 22:31:00; the
        // five checks after that must not send a second one.
        QTest::newRow("warning runs out")
            << "22:30:00" << QStringList{"2024-01-08 22:29:58-22:31:05"}
            << QStringList{"2024-01-08 22:30:00 warning", "2024-01-08 22:31:00 powered off"} << 1;
        // No check was made before 22:30 on that day, so nothing was crossed: neither a warning
        // nor a skip is reported.
        QTest::newRow("started after the time")
            << "22:30:00" << QStringList{"2024-01-08 23:00:00-23:10:00"} << QStringList{} << 0;
        QTest::newRow("22:59:00 is not put off an hour")
            << "22:59:00" << QStringList{"2024-01-08 22:58:30-23:00:30"}
            << QStringList{"2024-01-08 22:59:00 warning", "2024-01-08 23:00:00 powered off"} << 1;
        QTest::newRow("cancel skips the day")
            << "22:30:00" << QStringList{"2024-01-08 22:29:59-22:30:05", "cancel", "2024-01-08 22:30:06-22:35:00"}
            << QStringList{"2024-01-08 22:30:00 warning"} << 0;
        // The clock is set back to 22:29:50 and passes 22:30:00 again. The day is already dealt
        // with, so the second crossing gives no warning.
        QTest::newRow("crossing again the same day")
            << "22:30:00"
            << QStringList{"2024-01-08 22:29:59-22:30:05", "cancel", "2024-01-08 22:29:50-22:30:10"}
            << QStringList{"2024-01-08 22:30:00 warning"} << 0;
        QTest::newRow("next day")
            << "22:30:00"
            << QStringList{"2024-01-08 22:29:59-22:30:05", "cancel", "2024-01-09 22:29:55-22:30:00"}
            << QStringList{"2024-01-08 22:30:00 warning", "2024-01-09 22:30:00 warning"} << 0;
        // The button closes the warning as well: checks go on past 22:31:00, yet the recorder
        // still counts one request.
        QTest::newRow("power off now")
            << "22:30:00" << QStringList{"2024-01-08 22:29:59-22:30:02", "now", "2024-01-08 22:30:03-22:31:30"}
            << QStringList{"2024-01-08 22:30:00 warning", "now ok"} << 1;
        QTest::newRow("switched off")
            << "off" << QStringList{"2024-01-08 22:29:00-22:31:30"} << QStringList{} << 0;
        // Checks stop at 22:00:05 and resume at 23:00:00, so the set time fell in the gap. It is
        // reported as skipped at the first check after waking, and the computer is not switched
        // off late.
        QTest::newRow("slept over the time")
            << "22:30:00" << QStringList{"2024-01-08 22:00:00-22:00:05", "2024-01-08 23:00:00-23:00:05"}
            << QStringList{"2024-01-08 23:00:00 skipped"} << 0;
        // Seven set times, 8 to 14 January, lie in this gap, and still one skip is reported.
        QTest::newRow("woke the next morning")
            << "22:30:00" << QStringList{"2024-01-08 20:00:00-20:00:02", "2024-01-15 08:00:00-08:00:02"}
            << QStringList{"2024-01-15 08:00:00 skipped"} << 0;
        QTest::newRow("slept before the time")
            << "22:30:00" << QStringList{"2024-01-08 20:00:00-20:00:02", "2024-01-08 22:00:00-22:00:02"}
            << QStringList{} << 0;
        // The countdown stands still while the computer sleeps: the seconds
        // left are still there after it wakes.
        QTest::newRow("slept during the warning")
            << "22:30:00"
            << QStringList{"2024-01-08 22:29:59-22:30:10", "jump 2024-01-08 22:40:00", "2024-01-08 22:40:01-22:41:30"}
            << QStringList{"2024-01-08 22:30:00 warning", "2024-01-08 22:40:50 powered off"} << 1;
        // The set time is the first second of a new date, so the crossing has to be seen although
        // the time of day falls from 23:59:59 to 0.
        QTest::newRow("midnight")
            << "00:00:00" << QStringList{"2024-01-08 23:59:58-23:59:59", "2024-01-09 00:00:00"}
            << QStringList{"2024-01-09 00:00:00 warning"} << 0;
        // 02:30 does not exist on this day. The clock goes from 01:59:59 to 03:00:00, and the
        // first second after the gap counts as the set time, not as skipped.
        QTest::newRow("summer time skips the set hour")
            << "02:30:00" << QStringList{"2024-03-31 01:59:58-03:00:01"}
            << QStringList{"2024-03-31 03:00:00 warning"} << 0;
        // Berlin goes back from 03:00 to 02:00 at 01:00 UTC: 02:30 comes at
        // 00:30 and again at 01:30 UTC, and is due the first time only.
        QTest::newRow("winter time repeats the set hour")
            << "02:30:00" << QStringList{"utc 2024-10-26 23:59:58|2024-10-27 01:40:00"}
            << QStringList{"2024-10-27 02:30:00 warning", "2024-10-27 02:31:00 powered off"} << 1;
        // The cancel at 00:30:05 UTC must also cover 01:30 UTC, when the clock shows 02:30 again
        // on the same local date.
        QTest::newRow("winter time, cancelled the first time")
            << "02:30:00"
            << QStringList{"utc 2024-10-27 00:29:58|2024-10-27 00:30:05", "cancel",
                           "utc 2024-10-27 00:30:06|2024-10-27 01:40:00"}
            << QStringList{"2024-10-27 02:30:00 warning"} << 0;
        // At 23:00:00 the new time 22:30 has already gone by; setting it must not count as a
        // crossing, or OK in the dialog would start a warning at once.
        QTest::newRow("set after the time")
            << "off" << QStringList{"2024-01-08 22:59:58-23:00:00", "set 22:30:00", "2024-01-08 23:00:01-23:05:00"}
            << QStringList{} << 0;
        QTest::newRow("set before the time")
            << "off" << QStringList{"2024-01-08 22:00:00-22:00:01", "set 22:30:00", "2024-01-08 22:00:02-22:30:00"}
            << QStringList{"2024-01-08 22:30:00 warning"} << 0;
        // Switching off closes a running warning too, so 22:31:00 passes without a request.
        QTest::newRow("switched off during the warning")
            << "22:30:00" << QStringList{"2024-01-08 22:29:59-22:30:05", "off", "2024-01-08 22:30:06-22:32:00"}
            << QStringList{"2024-01-08 22:30:00 warning"} << 0;
    }
    // clang-format on
    void rule()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, events);
        QFETCH(int, powerOffs);
        Rig r;
        if (setting == "off")
            r.timer.SetSetting(0, SetTime("23:30:00"));
        else
            r.timer.SetSetting(1, SetTime(setting));
        r.Run(steps);
        QCOMPARE(r.log, events);
        QCOMPARE(r.recorder.calls, powerOffs);
    }

    // Follows the numbers the warning shows: 60 at the second it starts, 1 after 59 more checks,
    // with the singular "second", and 0 once it is closed and the request is sent.
    void countdown()
    {
        Rig r;
        r.timer.SetSetting(1, SetTime("22:30:00"));
        r.Run({"2024-01-08 22:29:59-22:30:00"});
        QVERIFY(r.timer.WarningShown());
        QCOMPARE(r.timer.WarningSecondsLeft(), 60);
        QCOMPARE(r.timer.WarningText(), std::string("The computer will power off in 60 seconds."));
        r.Run({"2024-01-08 22:30:01-22:30:59"});
        QCOMPARE(r.timer.WarningSecondsLeft(), 1);
        QCOMPARE(r.timer.WarningText(), std::string("The computer will power off in 1 second."));
        QCOMPARE(r.recorder.calls, 0);
        r.Run({"2024-01-08 22:31:00"});
        QVERIFY(!r.timer.WarningShown());
        QCOMPARE(r.timer.WarningSecondsLeft(), 0);
        QCOMPARE(r.recorder.calls, 1);
        QCOMPARE(QString(kx::kPowerOffNowText), QString("Power off now"));
        QCOMPARE(QString(kx::kCancelText), QString("Cancel"));
    }

    // A refusal is reported once, with its reason, and not repeated that day.
    void refused()
    {
        Rig r;
        // The recorder counts refused requests too, so calls shows below that the checks up to
        // 22:35:00 did not try again.
        r.recorder.accept = false;
        r.recorder.refusal = "Access denied";
        r.timer.SetSetting(1, SetTime("22:30:00"));
        r.Run({"2024-01-08 22:29:59-22:35:00"});
        QCOMPARE(r.log, (QStringList{"2024-01-08 22:30:00 warning", "2024-01-08 22:31:00 failed"}));
        QCOMPARE(r.timer.LastError(), std::string("Access denied"));
        QCOMPARE(r.recorder.calls, 1);
        QVERIFY(!r.timer.WarningShown());
        // Told in the shut-down line too, until the next one falls due.
        QCOMPARE(r.timer.NotDoneNote(), std::string("Not powered off at 22:31:00: Access denied"));
        QCOMPARE(r.timer.ShutdownLine(),
                 std::string(
                     "[SHUT DOWN TIME] 22:30:00    [ENABLE  SHUTDOWN]    Not powered off at 22:31:00: Access denied"));
        // The next day's warning clears the old note, so a new warning does not stand beside
        // yesterday's failure.
        r.Run({"2024-01-09 22:29:59-22:30:00"});
        QVERIFY(r.timer.WarningShown());
        QCOMPARE(r.timer.NotDoneNote(), std::string());
        r.Run({"cancel"});

        // A refusal without a reason must still leave some error text, or the failure could not be
        // told from success, which empties LastError.
        r.recorder.refusal.clear();
        QVERIFY(!r.timer.ShutdownSystem());
        QVERIFY(!r.timer.LastError().empty());
        r.recorder.accept = true;
        QVERIFY(r.timer.ShutdownSystem());
        QVERIFY(r.timer.LastError().empty());

        // A refusal that comes later (the request was only sent) is told alike.
        r.timer.PowerOffRefused("No answer from logind within 120 seconds.");
        QCOMPARE(r.timer.LastError(), std::string("No answer from logind within 120 seconds."));
        // The note takes its time from the clock, which still stands at the last check, 22:30:00
        // on 9 January; the direct requests did not move it.
        QCOMPARE(r.timer.NotDoneNote(),
                 std::string("Not powered off at 22:30:00: No answer from logind within 120 seconds."));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The class with Q_OBJECT lives in
// this source file, so its moc output is included after it.
QTEST_GUILESS_MAIN(TestClockShutdown)
#include "tst_clock_shutdown.moc"
