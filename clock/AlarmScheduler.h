// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarms of the alarm clock page and the scheduler that rings them.
//
// Page contract (CPageTime):
// - Owns one AlarmScheduler for its whole life, with the page's clock and its
//   hidden sound control (never the mini player's).
// - Timer 1 is a precise timer re-armed each tick with MsUntilNextTick(), so
//   it fires just after each wall-clock second starts; each tick runs, after
//   the world clock, CheckAlarms() (shown or hidden page alike), then shows
//   or hides "StopAlarm" (IDC_STOP_ALARM) by StopAlarmShown().
// - OnStopAlarm calls StopAlarm(). Add, Edit and Delete go through
//   AddAlarm / EditAlarm / DeleteAlarm; each true result means: rebuild the
//   list from Alarms() and write timer.xml.
// - At start: SetAlarms(loaded alarms), SortAlarms(), then build the list.
// Not thread-safe: the user-interface thread runs all of it.
#include "clock/AlarmItem.h"
#include "clock/ClockTime.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kx {

class IClock;
class IMediaControl;

// Milliseconds from the UTC instant utcMs to kTickLeadMs after the start of
// the next wall-clock second.
constexpr int kTickLeadMs = 5;
int MsUntilNextTick(std::int64_t utcMs);

class AlarmScheduler {
public:
    // An alarm whose second fell between two ticks closer than this rings at
    // the later tick; after a longer gap (the computer slept) it does not.
    static constexpr int kCatchUpSeconds = 60;

    struct CheckResult {
        int started = -1;           // index of the alarm that started ringing, or -1
        bool stoppedByTime = false; // a timed sound reached its end time and was stopped
        int failed = -1;            // index of an alarm whose sound could not be opened
        std::string reason;         // the player's reason for `failed`
    };

    // Keeps references to both; they must outlive the scheduler. Puts the
    // control's AutoStart on: a sound plays as soon as it is opened.
    AlarmScheduler(const IClock& clock, IMediaControl& player);

    const std::vector<AlarmItem>& Alarms() const { return alarms; }
    int Count() const { return int(alarms.size()); }

    // The alarms read from timer.xml: the first kMaxAlarms, ring modes
    // outside 0..4 set to Once.
    void SetAlarms(std::vector<AlarmItem> list);
    // OnAddAlarm: appends (no sorting). False with kMaxAlarms alarms already.
    bool AddAlarm(const AlarmItem& alarm);
    // OnEditAlarm: ApplyAlarmEdit on row index. False for a row not in the list.
    bool EditAlarm(int index, const AlarmDialogValues& values);
    // OnDeleteAlarm: removes row index. False for a row not in the list. A
    // sound already ringing keeps ringing and is still stopped by its time.
    bool DeleteAlarm(int index);
    // SortAlarms at page start: orders the alarms by their local time of
    // day, earliest first; alarms at the same second keep their order.
    void SortAlarms();

    // The scheduler step, once a second. Stops a timed sound once its
    // mode's minutes have passed since the second it fell due (a whole time:
    // across the hour and midnight too); then starts, in list order, the
    // first enabled alarm with a sound that fell due in a second since the
    // previous check (that second alone after a gap of kCatchUpSeconds or
    // more, or at the first check). An alarm falls due once per local date,
    // at the first second of that date whose local time of day reaches its
    // own, on the weekdays it is set for: when daylight saving skips its time
    // it falls due at the first second after the jump, and when the clocks
    // go back over it, only the first time it is shown. A date dealt with
    // stays so whatever the wall clock does: set back over the alarm's time
    // (by seconds or hours, across midnight too) it does not ring again. An
    // alarm falling due while a sound plays is skipped.
    CheckResult CheckAlarms();
    // OnStopAlarm: stops the sound and the stop by time; hides "StopAlarm".
    void StopAlarm();

    // Whether "StopAlarm" is shown: from a ring's start until StopAlarm() or
    // the stop by time (a Once or Twice sound that ended keeps it shown).
    bool StopAlarmShown() const { return stopShown; }
    // Index of the alarm whose sound will be stopped by time, or -1 (also
    // when that alarm was deleted while ringing).
    int TimedAlarm() const { return timedAlarm; }

private:
    // The last local date (a DayNumber) whose time of day `secondsOfDay`
    // has come by the local time `local`: its own date once its time of day
    // has reached it, else the date before.
    static std::int64_t DueDay(const std::tm& local, int secondsOfDay);
    // Marks the dates up to the last second checked as handled for alarm i.
    void SeenUpToLastCheck(size_t i);
    // The first second this check answers for; restart: the seconds before
    // `now` are not caught up.
    std::int64_t FirstSecondToCheck(std::int64_t now, bool& restart);
    // Stops a timed sound whose end time has come; true when it did.
    bool StopWhenTimeIsUp(std::int64_t now);
    // The second in `window` (its first being `first`) at which alarm i
    // falls due, or -1; marks every date the window reaches as handled.
    std::int64_t TakeDueSecond(size_t i, const std::vector<std::tm>& window, std::int64_t first, int dueSecond);
    // Starts alarm i's sound; true when it plays, else the failure is told
    // in result (the first failure of this check).
    bool Ring(size_t i, std::int64_t dueAt, CheckResult& result);

    const IClock& clock;
    IMediaControl& player;
    std::vector<AlarmItem> alarms;
    // Per alarm, the local dates on which it fell due (rung or skipped) or
    // that passed unchecked; a date never falls due twice, whatever the
    // wall clock does.
    std::vector<HandledDates> handled;
    int timedAlarm = -1;
    bool timedActive = false; // a timed sound is running towards stopAt
    std::int64_t stopAt = 0;  // UTC second at which it is stopped
    bool stopShown = false;
    bool checked = false;       // a previous check happened
    std::int64_t lastCheck = 0; // its UTC second
};

} // namespace kx
