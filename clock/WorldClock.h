// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The world clock of the alarm clock page without widgets: city times, the
// local time line, the picker's lines and the rules of the city list.
//
// Page contract (CPageTime, CDlgTimeZoneSet):
// - Timer 1, each second: now = clock.UtcSeconds(); edit IDC_LOCAL_TIME shows
//   LocalTimeLine(now) (ShowLocalTime); each row i of list IDC_CITIES gets columns 2
//   and 3 from cities.Row(i, now) (RefreshCityTimes).
// - RebuildCityList: one row per cities.Count(), columns "country", "city",
//   "time", "date" from cities.Row(i, now).
// - CDlgTimeZoneSet fills control IDC_ZONES with PickerLines(now) and selects
//   kDefaultCityRow; OnAddCity hands the chosen line to cities.Add() and shows
//   kCityDuplicateText (caption: the application's title) on Duplicate; Full
//   shows nothing. OnDeleteCity calls cities.Delete(selected row) and rebuilds
//   when it returns true.
// - After every change the page writes timer.xml (TimerConfig.h).
#include "clock/CityTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

extern const char* const kCityDuplicateText; // "The item already in list"

struct CityTimeText {
    std::string time; // "%02d:%02d:%02d"
    std::string date; // "%04d-%02d-%02d"
};

// Time and date of a row's city at the UTC second utc, from its zone.
CityTimeText CityTime(int row, std::int64_t utc);

// "[LOCAL TIME]   hh:mm:ss   Weekday   yyyy-mm-dd  " in the local zone.
std::string LocalTimeLine(std::int64_t utc);

// One picker line: "GMT" with the zone's offset at utc ("-" west, "+"
// otherwise, then hh:mm), three spaces, country and city each padded to 12.
std::string PickerLine(int row, std::int64_t utc);
std::vector<std::string> PickerLines(std::int64_t utc); // kCityCount lines in table order

// The page's cities: at most kMaxCities city numbers, each valid and
// present once, in the order added.
class CityList {
public:
    enum class AddResult { Added, Full, Duplicate, Invalid };

    struct Row {
        std::string country, city, time, date;
    };

    // Takes numbers read from timer.xml: the first kMaxCities entries, keeping
    // valid numbers the first time each appears.
    void SetNumbers(const std::vector<int>& numbers);
    const std::vector<int>& Numbers() const { return numbers; }
    int Count() const { return int(numbers.size()); }

    // OnAddCity after the picker's OK; selIndex is the picker's 0-based line.
    // Full: ten cities already, nothing shown. Duplicate: the page shows
    // kCityDuplicateText. Invalid: no line was selected.
    AddResult Add(int selIndex);
    // OnDeleteCity: removes list row index; false (nothing changed) when
    // index is not a row of the list.
    bool Delete(int index);

    // Texts of list row index (0..Count()-1) at the UTC second utc.
    Row RowAt(int index, std::int64_t utc) const;

private:
    std::vector<int> numbers;
};

} // namespace kx
