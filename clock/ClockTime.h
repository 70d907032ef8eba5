// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Local-time arithmetic shared by the world clock, the alarms and the
// power-off rule. "Local" is the process's time zone (TZ or /etc/localtime),
// applied to a UTC second from kx::IClock::UtcSeconds(); tests set TZ and call
// tzset() before relying on it.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kx {

// Broken-down local time of a UTC second (daylight saving as the zone says).
std::tm LocalTm(std::int64_t utc);
// Broken-down time of a UTC second shifted by offsetSeconds, with no zone rule.
std::tm ShiftedTm(std::int64_t utc, int offsetSeconds);

// hour * 3600 + minute * 60 + second.
int SecondsOfDay(const std::tm& t);
// Days since 1970-01-01 of a Gregorian date; month 1..12. Consecutive dates
// give consecutive numbers, whatever daylight saving does to their length.
std::int64_t DayNumber(int year, int month, int day);
std::int64_t DayNumber(const std::tm& t);

// The UTC second at which the local date of `base` shows hh:mm:ss; used by
// the time pickers, which change the time of day and keep the date part.
std::int64_t WithLocalTimeOfDay(std::int64_t base, int hour, int minute, int second);

// The local dates on which a daily time (an alarm's, the power-off's) has
// been dealt with: rung, skipped, or passed while nobody was checking. A
// date is handled when it is at or below the floor, or one of the few dates
// above the floor kept by Add. The floor follows the clock after a jump
// either way (SetFloor), while the dates added stay handled: a clock set
// back over a date already dealt with does not deal with it again, and one
// set back from a wrong date leaves the real dates to come unhandled.
class HandledDates {
public:
    // How many dates above the floor are kept; beyond that the oldest one
    // becomes the floor (a clock set back more than that many days may
    // miss the dates between).
    static constexpr size_t kKept = 8;

    bool Has(std::int64_t day) const;
    void Add(std::int64_t day);
    // The dates up to `day` count as handled, those after it only when added.
    void SetFloor(std::int64_t day);
    // Nothing handled but what is at or below `day`.
    void Reset(std::int64_t day);

private:
    std::int64_t floor = INT64_MIN;
    std::vector<std::int64_t> above; // ascending, all above floor
};

// "%02d:%02d:%02d" and "%04d-%02d-%02d" of a broken-down time.
std::string TimeText(const std::tm& t);
std::string DateText(const std::tm& t);

} // namespace kx
