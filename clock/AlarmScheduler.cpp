// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/AlarmScheduler.h"

#include "clock/ClockTime.h"
#include "core/Clock.h"
#include "media/MediaControl.h"

#include <algorithm>
#include <numeric>

namespace kx {

int MsUntilNextTick(std::int64_t utcMs)
{
    const int intoSecond = int(((utcMs % 1000) + 1000) % 1000);
    return 1000 - intoSecond + kTickLeadMs;
}

AlarmScheduler::AlarmScheduler(const IClock& clock, IMediaControl& player) : clock(clock), player(player)
{
    player.SetAutoStart(true);
}

std::int64_t AlarmScheduler::DueDay(const std::tm& local, int secondsOfDay)
{
    return DayNumber(local) - (SecondsOfDay(local) >= secondsOfDay ? 0 : 1);
}

void AlarmScheduler::SeenUpToLastCheck(size_t i)
{
    // Before the first check nothing is seen: that check sets the dates.
    handled[i].Reset(checked ? DueDay(LocalTm(lastCheck), SecondsOfDay(LocalTm(alarms[i].time))) : INT64_MIN);
}

void AlarmScheduler::SetAlarms(std::vector<AlarmItem> list)
{
    if (list.size() > size_t(kMaxAlarms))
        list.resize(size_t(kMaxAlarms));
    for (AlarmItem& alarm : list)
        NormaliseRingMode(alarm);
    alarms = std::move(list);
    handled.assign(alarms.size(), HandledDates());
    for (size_t i = 0; i < alarms.size(); ++i)
        SeenUpToLastCheck(i);
    timedAlarm = -1;
}

bool AlarmScheduler::AddAlarm(const AlarmItem& alarm)
{
    if (Count() >= kMaxAlarms)
        return false;
    alarms.push_back(alarm);
    NormaliseRingMode(alarms.back());
    // A new alarm rings from the next second on, not for one already checked.
    handled.emplace_back();
    SeenUpToLastCheck(alarms.size() - 1);
    return true;
}

bool AlarmScheduler::EditAlarm(int index, const AlarmDialogValues& values)
{
    if (index < 0 || index >= Count())
        return false;
    ApplyAlarmEdit(alarms[size_t(index)], values);
    SeenUpToLastCheck(size_t(index));
    return true;
}

bool AlarmScheduler::DeleteAlarm(int index)
{
    if (index < 0 || index >= Count())
        return false;
    alarms.erase(alarms.begin() + index);
    handled.erase(handled.begin() + index);
    if (timedAlarm == index)
        timedAlarm = -1; // its sound still stops by time: timedActive stays
    else if (timedAlarm > index)
        --timedAlarm;
    return true;
}

void AlarmScheduler::SortAlarms()
{
    std::vector<int> seconds;
    seconds.reserve(alarms.size());
    for (const AlarmItem& a : alarms)
        seconds.push_back(SecondsOfDay(LocalTm(a.time)));
    std::vector<int> order(alarms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return seconds[size_t(a)] < seconds[size_t(b)]; });

    std::vector<AlarmItem> sorted;
    std::vector<HandledDates> sortedDays;
    sorted.reserve(alarms.size());
    sortedDays.reserve(alarms.size());
    int newTimed = -1;
    for (int from : order) {
        if (from == timedAlarm)
            newTimed = int(sorted.size());
        sorted.push_back(std::move(alarms[size_t(from)]));
        sortedDays.push_back(handled[size_t(from)]);
    }
    alarms = std::move(sorted);
    handled = std::move(sortedDays);
    timedAlarm = newTimed;
}

AlarmScheduler::CheckResult AlarmScheduler::CheckAlarms()
{
    CheckResult result;
    const std::int64_t now = clock.UtcSeconds();
    bool restart = false;
    const std::int64_t first = FirstSecondToCheck(now, restart);

    std::vector<int> dueSeconds;
    dueSeconds.reserve(alarms.size());
    for (const AlarmItem& alarm : alarms)
        dueSeconds.push_back(SecondsOfDay(LocalTm(alarm.time)));
    if (restart) {
        // What came before this second (the program was not running, the
        // computer slept, the clock jumped ahead) is over: only this second
        // may ring. A date already dealt with stays so when the clock was
        // set back over it.
        const std::tm before = LocalTm(now - 1);
        for (size_t i = 0; i < alarms.size(); ++i)
            handled[i].SetFloor(DueDay(before, dueSeconds[i]));
    }

    bool busy = player.CurrentPosition() != 0;
    if (busy && StopWhenTimeIsUp(now)) {
        result.stoppedByTime = true;
        busy = false;
    }

    if (first > now || alarms.empty())
        return result;

    std::vector<std::tm> window;
    window.reserve(size_t(now - first + 1));
    for (std::int64_t t = first; t <= now; ++t)
        window.push_back(LocalTm(t));

    for (size_t i = 0; i < alarms.size(); ++i) {
        const AlarmItem& alarm = alarms[i];
        const std::int64_t dueAt = TakeDueSecond(i, window, first, dueSeconds[i]);
        if (!alarm.enabled || alarm.sound.empty())
            continue;
        if (dueAt < 0 || busy)
            continue; // not due, or another sound plays: skipped, not queued
        busy = Ring(i, dueAt, result);
    }
    return result;
}

std::int64_t AlarmScheduler::FirstSecondToCheck(std::int64_t now, bool& restart)
{
    // The seconds this check answers for: those since the previous check when
    // it was less than a minute ago, else this second alone. A second already
    // checked (two ticks within one second) is not checked again.
    // A small step back of the clock re-lives seconds already checked: they
    // are skipped until the clock passes the last one checked.
    std::int64_t first = now;
    const std::int64_t step = now - lastCheck;
    restart = !checked || step >= kCatchUpSeconds || step <= -kCatchUpSeconds;
    if (restart) {
        lastCheck = now;
    } else if (step > 0) {
        first = lastCheck + 1;
        lastCheck = now;
    } else {
        first = now + 1;
    }
    checked = true;
    return first;
}

bool AlarmScheduler::StopWhenTimeIsUp(std::int64_t now)
{
    // The stop by time counts from the second the alarm fell due, as a whole
    // time, so it also holds across the hour, midnight and a late tick.
    if (!timedActive || now < stopAt)
        return false;
    player.Stop();
    timedActive = false;
    timedAlarm = -1;
    stopShown = false;
    return true;
}

std::int64_t AlarmScheduler::TakeDueSecond(size_t i, const std::vector<std::tm>& window, std::int64_t first,
                                           int dueSecond)
{
    // Each date falls due once, at its first second whose time of day has
    // reached the alarm's: a time daylight saving skips falls due at the
    // first second after the jump, and a time the clocks go back over comes
    // a second time on a date already handled.
    std::int64_t dueAt = -1;
    for (size_t k = 0; k < window.size(); ++k) {
        const std::int64_t day = DueDay(window[k], dueSecond);
        if (handled[i].Has(day))
            continue;
        handled[i].Add(day);
        const int weekday = int(((day + 4) % 7 + 7) % 7); // day 0, 1970-01-01, was a Thursday
        if (dueAt < 0 && (alarms[i].days >> weekday) & 1u)
            dueAt = first + std::int64_t(k);
    }
    return dueAt;
}

bool AlarmScheduler::Ring(size_t i, std::int64_t dueAt, CheckResult& result)
{
    const AlarmItem& alarm = alarms[i];
    player.SetPlayCount(RingPlayCount(alarm.ringMode));
    if (!player.SetFileName(alarm.sound)) {
        if (result.failed < 0) {
            result.failed = int(i);
            result.reason = player.LastError();
        }
        return false;
    }
    stopShown = true;
    result.started = int(i);
    const int minutes = RingStopMinutes(alarm.ringMode);
    timedActive = minutes > 0;
    timedAlarm = minutes > 0 ? int(i) : -1;
    stopAt = dueAt + std::int64_t(minutes) * 60;
    return true;
}

void AlarmScheduler::StopAlarm()
{
    player.Stop();
    timedActive = false;
    timedAlarm = -1;
    stopShown = false;
}

} // namespace kx
