#pragma once
// Local-time arithmetic shared by the world clock, the alarms and the
// power-off rule. "Local" is the process's time zone (TZ or /etc/localtime),
// applied to a UTC second from kx::IClock::UtcSeconds(); tests set TZ and call
// tzset() before relying on it.
#include <cstdint>
#include <ctime>
#include <string>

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

// "%02d:%02d:%02d" and "%04d-%02d-%02d" of a broken-down time.
std::string TimeText(const std::tm& t);
std::string DateText(const std::tm& t);

} // namespace kx
