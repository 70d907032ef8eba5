// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The world clock's fixed table of 143 cities. Rows are addressed by row
// number (0..142, the picker's line) or by city number (row + 1, 1..143, the
// form kept in the page's list and in timer.xml). The texts and order never
// change: timer.xml files depend on the numbers.
#include <cstdint>

namespace kx {

struct ZoneCity {
    std::int32_t offset;  // hours * 100 + minutes, negative west; used only without a zone database
    const char* country;
    const char* city;
    const char* zone;     // IANA zone of the city, read through the system's zone database
};

constexpr int kCityCount = 143;
constexpr int kMaxCities = 10;       // entries of the page's world clock list
constexpr int kDefaultCityRow = 55;  // "Ireland" / "Dublin", selected when the picker opens

// Row 0..kCityCount-1; anything else is a caller error and yields row 0.
const ZoneCity& CityAt(int row);
bool ValidCityNumber(int number);  // 1..kCityCount

// hhmm offset to seconds: -930 -> -(9 h 30 min); the sign covers both parts.
int OffsetSeconds(std::int32_t hhmm);
// Offset from UTC, in seconds, of the zone at the UTC second utc, daylight
// saving included; hhmm (the table's offset) when the system has no such zone.
int ZoneOffsetSeconds(const char* zone, std::int32_t hhmm, std::int64_t utc);
// ZoneOffsetSeconds of a row. Zones are looked up once per row and kept.
int CityOffsetSeconds(int row, std::int64_t utc);

} // namespace kx
