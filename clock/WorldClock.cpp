// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/WorldClock.h"

#include "clock/ClockTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kx {

// Turns a UTC second into display text for the local zone and for the table's cities, and keeps
// the list of chosen cities. The list stores city numbers, which are table rows plus one, so Add
// and RowAt convert between the two. Both ways into the list check validity and duplicates, so
// RowAt checks only its index before it looks up the table.
const char* const kCityDuplicateText = "The item already in list";

namespace {

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

} // namespace

CityTimeText CityTime(int row, std::int64_t utc)
{
    const std::tm t = ShiftedTm(utc, CityOffsetSeconds(row, utc));
    return {TimeText(t), DateText(t)};
}

std::string LocalTimeLine(std::int64_t utc)
{
    const std::tm t = LocalTm(utc);
    const char* weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? kWeekdays[t.tm_wday] : "";
    return "[LOCAL TIME]   " + TimeText(t) + "   " + weekday + "   " + DateText(t) + "  ";
}

std::string PickerLine(int row, std::int64_t utc)
{
    const ZoneCity& c = CityAt(row);
    const int offset = CityOffsetSeconds(row, utc);
    // The sign is printed apart, so the split works on the absolute value: -12600 s gives 210
    // minutes and "GMT-03:30".
    const int minutes = std::abs(offset) / 60;
    char line[128];
    std::snprintf(line, sizeof line, "GMT%s%02d:%02d   %-12s %-12s", offset < 0 ? "-" : "+",
                  minutes / 60, minutes % 60, c.country, c.city);
    return line;
}

std::vector<std::string> PickerLines(std::int64_t utc)
{
    std::vector<std::string> lines;
    lines.reserve(kCityCount);
    for (int row = 0; row < kCityCount; ++row)
        lines.push_back(PickerLine(row, utc));
    return lines;
}

void CityList::SetNumbers(const std::vector<int>& list)
{
    numbers.clear();
    // The limit counts entries looked at, not kept: an invalid or repeated one among the first
    // kMaxCities still uses up a place.
    for (size_t i = 0; i < list.size() && i < size_t(kMaxCities); ++i) {
        const int n = list[i];
        if (ValidCityNumber(n) && std::find(numbers.begin(), numbers.end(), n) == numbers.end())
            numbers.push_back(n);
    }
}

CityList::AddResult CityList::Add(int selIndex)
{
    // Tested first, so a full list answers Full even for a city it already holds.
    if (Count() >= kMaxCities)
        return AddResult::Full;
    // A selIndex of -1 becomes 0, which is no city number, and ends as Invalid.
    const int n = selIndex + 1;
    if (!ValidCityNumber(n))
        return AddResult::Invalid;
    if (std::find(numbers.begin(), numbers.end(), n) != numbers.end())
        return AddResult::Duplicate;
    numbers.push_back(n);
    return AddResult::Added;
}

bool CityList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    numbers.erase(numbers.begin() + index);
    return true;
}

CityList::Row CityList::RowAt(int index, std::int64_t utc) const
{
    if (index < 0 || index >= Count())
        return {};
    const int row = numbers[size_t(index)] - 1;
    const ZoneCity& c = CityAt(row);
    CityTimeText t = CityTime(row, utc);
    return {c.country, c.city, std::move(t.time), std::move(t.date)};
}

} // namespace kx
