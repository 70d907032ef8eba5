// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/ClockTime.h"

#include <algorithm>
#include <cstdio>

namespace kx {

std::tm LocalTm(std::int64_t utc)
{
    std::time_t t = std::time_t(utc);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// Shifts the instant first, then splits it as UTC, so the system's own zone plays no part: utc 0
// with -18000 gives 19:00:00 on 1969-12-31.
std::tm ShiftedTm(std::int64_t utc, int offsetSeconds)
{
    std::time_t t = std::time_t(utc + offsetSeconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

int SecondsOfDay(const std::tm& t)
{
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

std::int64_t DayNumber(int year, int month, int day)
{
    // Count from 1 March so the leap day ends a year; eras of 400 years.
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    // Division truncates towards zero; taking off 399 first makes negative years round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t m = month > 2 ? month - 3 : month + 9;
    // Days before month m, counted from March: m = 1 (April) gives 155 / 5 = 31.
    const std::int64_t dayOfYear = (153 * m + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Shifts the count so that 1970-01-01 is day 0.
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t DayNumber(const std::tm& t)
{
    return DayNumber(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::int64_t WithLocalTimeOfDay(std::int64_t base, int hour, int minute, int second)
{
    std::tm t = LocalTm(base);
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Has mktime work out daylight saving for the new time instead of keeping the state at `base`.
    t.tm_isdst = -1;
    return std::int64_t(std::mktime(&t));
}

bool HandledDates::Has(std::int64_t day) const
{
    return day <= floor || std::binary_search(above.begin(), above.end(), day);
}

void HandledDates::Add(std::int64_t day)
{
    if (Has(day))
        return;
    above.insert(std::upper_bound(above.begin(), above.end(), day), day);
    // Folds the oldest date into `floor`; earlier dates then count as handled too, even if never
    // added.
    if (above.size() > kKept) {
        floor = above.front();
        above.erase(above.begin());
    }
}

void HandledDates::SetFloor(std::int64_t day)
{
    floor = day;
    above.erase(above.begin(), std::upper_bound(above.begin(), above.end(), day));
}

// Unlike SetFloor, also forgets handled dates after `day`.
void HandledDates::Reset(std::int64_t day)
{
    floor = day;
    above.clear();
}

std::string TimeText(const std::tm& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string DateText(const std::tm& t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

} // namespace kx
