// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/CityTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <memory>
#include <mutex>

namespace kx {

namespace {

// Texts, order and offsets are those the city numbers in timer.xml refer to;
// the zone gives the real time, the offset stands in without a zone database.
const ZoneCity kCities[kCityCount] = {
    {-1100, "USA", "Samoan", "Pacific/Pago_Pago"},
    {-1000, "USA", "Honolulu", "Pacific/Honolulu"},
    {-900, "USA", "Anchorage", "America/Anchorage"},
    {-900, "USA", "Alaska", "America/Anchorage"},
    {-800, "Canada", "Vancouver", "America/Vancouver"},
    {-800, "USA", "San Francisco", "America/Los_Angeles"},
    {-800, "USA", "Seattle", "America/Los_Angeles"},
    {-800, "USA", "Los Angeles", "America/Los_Angeles"},
    {-700, "Canada", "Aklavik", "America/Inuvik"},
    {-700, "Canada", "Edmonton", "America/Edmonton"},
    {-700, "USA", "Phoenix", "America/Phoenix"},
    {-700, "USA", "Denver", "America/Denver"},
    {-600, "Mexico", "Mexico City", "America/Mexico_City"},
    {-600, "Canada", "Winnipeg", "America/Winnipeg"},
    {-600, "USA", "Houston", "America/Chicago"},
    {-600, "USA", "Minneapolis", "America/Chicago"},
    {-600, "USA", "St. Paul", "America/Chicago"},
    {-600, "USA", "New Orleans", "America/Chicago"},
    {-600, "USA", "Chicago", "America/Chicago"},
    {-600, "USA", "Montgomery", "America/Chicago"},
    {-600, "Guatemala", "Guatemala", "America/Guatemala"},
    {-600, "Salvador", "San Salvador", "America/El_Salvador"},
    {-600, "Honduras", "Tegucigalpa", "America/Tegucigalpa"},
    {-600, "Nicaragua", "Managua", "America/Managua"},
    {-500, "Cuba", "Havana", "America/Havana"},
    {-500, "USA", "Indianapolis", "America/Indiana/Indianapolis"},
    {-500, "USA", "Atlanta", "America/New_York"},
    {-500, "USA", "Detroit", "America/Detroit"},
    {-500, "USA", "Washington DC", "America/New_York"},
    {-500, "USA", "Philadelphia", "America/New_York"},
    {-500, "Canada", "Toronto", "America/Toronto"},
    {-500, "Canada", "Ottawa", "America/Toronto"},
    {-500, "Bahamas", "Nassau", "America/Nassau"},
    {-500, "Peru", "Lima", "America/Lima"},
    {-500, "Jamaica", "Kingston", "America/Jamaica"},
    {-500, "Colombia", "Bogota", "America/Bogota"},
    {-500, "USA", "New York", "America/New_York"},
    {-500, "Canada", "Montreal", "America/Toronto"},
    {-500, "USA", "Boston", "America/New_York"},
    {-500, "Dominica", "Santo Domingo", "America/Santo_Domingo"},
    {-500, "Bolivia", "La Paz", "America/La_Paz"},
    {-500, "Venezuela", "Caracas", "America/Caracas"},
    {-500, "Porto rico", "San Juan", "America/Puerto_Rico"},
    {-500, "Canada", "Halifax", "America/Halifax"},
    {-400, "Chile", "Santiago", "America/Santiago"},
    {-400, "Paraguay", "Asuncion", "America/Asuncion"},
    {-400, "Canada", "St. John's", "America/St_Johns"},
    {-300, "Argentina", "Buenos Aires", "America/Argentina/Buenos_Aires"},
    {-300, "Uruguay", "Montevideo", "America/Montevideo"},
    {-300, "Brazil", "Brasilia", "America/Sao_Paulo"},
    {-300, "Brazil", "Sao Paulo", "America/Sao_Paulo"},
    {-300, "Brazil", "Rio de Janeiro", "America/Sao_Paulo"},
    {0, "Iceland", "Reykjavik", "Atlantic/Reykjavik"},
    {0, "Portugal", "Lisbon", "Europe/Lisbon"},
    {0, "Morocco", "Casablanca", "Africa/Casablanca"},
    {0, "Ireland", "Dublin", "Europe/Dublin"},
    {0, "England", "London", "Europe/London"},
    {100, "Spain", "Madrid", "Europe/Madrid"},
    {100, "Spain", "Barcelona", "Europe/Madrid"},
    {100, "France", "Paris", "Europe/Paris"},
    {100, "Nigeria", "Lagos", "Africa/Lagos"},
    {100, "Algeria", "Algiers", "Africa/Algiers"},
    {100, "Belgium", "Brussels", "Europe/Brussels"},
    {100, "Holand", "Amsterdam", "Europe/Amsterdam"},
    {100, "Switzerland", "Geneva", "Europe/Zurich"},
    {100, "Switzerland", "Zurich", "Europe/Zurich"},
    {100, "Germany", "Frankfurt", "Europe/Berlin"},
    {100, "Norway", "Oslo", "Europe/Oslo"},
    {100, "Denmark", "Copenhagen", "Europe/Copenhagen"},
    {100, "Italy", "Rome", "Europe/Rome"},
    {100, "Germany", "Berlin", "Europe/Berlin"},
    {100, "Czech", "Prague", "Europe/Prague"},
    {100, "Croatia", "Zagreb", "Europe/Zagreb"},
    {100, "Austria", "Vienna", "Europe/Vienna"},
    {100, "Sweden", "Stockholm", "Europe/Stockholm"},
    {100, "Hungary", "Budapest", "Europe/Budapest"},
    {100, "Serbian", "Belgrade", "Europe/Belgrade"},
    {100, "Poland", "Warsaw", "Europe/Warsaw"},
    {200, "South Africa", "Cape Town", "Africa/Johannesburg"},
    {200, "Bulgaria", "Sofia", "Europe/Sofia"},
    {200, "Greece", "Athens", "Europe/Athens"},
    {200, "Esthonia", "Tallinn", "Europe/Tallinn"},
    {200, "Finland", "Helsinki", "Europe/Helsinki"},
    {200, "Roumania", "Bucharest", "Europe/Bucharest"},
    {200, "White Russia", "Minsk", "Europe/Minsk"},
    {200, "South Africa", "Johannesburg", "Africa/Johannesburg"},
    {200, "Turkey", "Istanbul", "Europe/Istanbul"},
    {200, "Ukraine", "Kyiv", "Europe/Kyiv"},
    {200, "Ukraine", "Odesa", "Europe/Kyiv"},
    {200, "Zimmbabwe", "Harare", "Africa/Harare"},
    {200, "Egypt", "Cairo", "Africa/Cairo"},
    {200, "Turkey", "Ankara", "Europe/Istanbul"},
    {200, "Israel", "Jerusalem", "Asia/Jerusalem"},
    {200, "Lebanon", "Beirut", "Asia/Beirut"},
    {200, "Jordan", "Amman", "Asia/Amman"},
    {300, "Sudan", "Khartoum", "Africa/Khartoum"},
    {300, "Kenya", "Nairobi", "Africa/Nairobi"},
    {300, "Russia", "Moscow", "Europe/Moscow"},
    {300, "Ethiopia", "Addis Ababa", "Africa/Addis_Ababa"},
    {300, "Iraq", "Baghdad", "Asia/Baghdad"},
    {300, "Yemen", "Aden", "Asia/Aden"},
    {300, "Saudi Arabia", "Riyadh", "Asia/Riyadh"},
    {300, "Motor", "Antananarivo", "Indian/Antananarivo"},
    {300, "Koweit", "Kuwait City", "Asia/Kuwait"},
    {300, "Iran", "Tehran", "Asia/Tehran"},
    {300, "Arabia", "Abu Dhabi", "Asia/Dubai"},
    {400, "Afghanistan", "Kabul", "Asia/Kabul"},
    {500, "Pakistan", "Karachi", "Asia/Karachi"},
    {500, "Uzbekistan", "Tashkent", "Asia/Tashkent"},
    {500, "Pakistan", "Islamabad", "Asia/Karachi"},
    {500, "Pakistan", "Lahore", "Asia/Karachi"},
    {500, "India", "Mumbai", "Asia/Kolkata"},
    {500, "India", "New Delhi", "Asia/Kolkata"},
    {500, "India", "Kolkata", "Asia/Kolkata"},
    {500, "Nepal", "Kathmandu", "Asia/Kathmandu"},
    {600, "Bengal", "Dhaka", "Asia/Dhaka"},
    {600, "Burma", "Yangon", "Asia/Yangon"},
    {700, "Cambodia", "Phnom Penh", "Asia/Phnom_Penh"},
    {700, "Thailand", "Bangkok", "Asia/Bangkok"},
    {700, "Vietnam", "Hanoi", "Asia/Ho_Chi_Minh"},
    {700, "Indonesia", "Jakarta", "Asia/Jakarta"},
    {800, "Malaysia", "Kuala Lumpur", "Asia/Kuala_Lumpur"},
    {800, "Singapore", "Singapore", "Asia/Singapore"},
    {800, "China", "Hong Kong", "Asia/Hong_Kong"},
    {800, "Australia", "Perth", "Australia/Perth"},
    {800, "China", "Beijing", "Asia/Shanghai"},
    {800, "Filipine", "Manila", "Asia/Manila"},
    {800, "China", "Shanghai", "Asia/Shanghai"},
    {800, "China", "Taipei", "Asia/Taipei"},
    {900, "Korea", "Seoul", "Asia/Seoul"},
    {900, "Japan", "Tokyo", "Asia/Tokyo"},
    {1000, "Russia", "Vladivostok", "Asia/Vladivostok"},
    {1000, "Australia", "Brisbane", "Australia/Brisbane"},
    {1000, "Australia", "Melbourne", "Australia/Melbourne"},
    {1000, "Australia", "Canberra", "Australia/Sydney"},
    {1000, "Australia", "Sydney", "Australia/Sydney"},
    {1000, "Australia", "Adelaide", "Australia/Adelaide"},
    {1200, "Russia", "Kamchatka", "Asia/Kamchatka"},
    {1200, "Russia", "Anadyr", "Asia/Anadyr"},
    {1200, "Fijian", "Suva", "Pacific/Fiji"},
    {1200, "New Zealand", "Wellington", "Pacific/Auckland"},
    {1200, "New Zealand", "Chatham Island", "Pacific/Chatham"},
    {-1100, "Kiribati", "Kiritimati", "Pacific/Kiritimati"},
};

// One QTimeZone per row, made on first use: reading a zone file each second
// for ten cities would be wasted work. A null entry after lookup means the
// system has no such zone.
struct ZoneSlot {
    // Lets one caller per row do the lookup while others asking for that row wait. A once_flag can
    // be neither copied nor moved, so slots must stay in a fixed array.
    std::once_flag once;
    // Null both before the lookup and after one that found nothing, so this pointer alone can't
    // tell the two apart. Read it only after call_once on `once` has returned.
    std::unique_ptr<QTimeZone> zone;
};

// Turns an unknown zone into null, the one signal OffsetOf takes as "use the table's offset".
// Ownership goes to the caller: CityOffsetSeconds keeps the result in its slot, ZoneOffsetSeconds
// drops it on return.
std::unique_ptr<QTimeZone> LookUpZone(const char* id)
{
    auto zone = std::make_unique<QTimeZone>(QByteArray(id));
    // Qt doesn't throw for an unknown id but builds an invalid zone object, so validity has to be
    // asked for here, before anyone takes an offset from it.
    if (!zone->isValid())
        return nullptr;
    return zone;
}

// The last step of both public offset functions, so a cached zone and a one-off zone give the same
// answer and share the same fallback. `hhmm` counts only when `zone` is null.
int OffsetOf(const QTimeZone* zone, std::int32_t hhmm, std::int64_t utc)
{
    // The fallback ignores `utc` and so knows no daylight saving: New York's -500 gives -18000 all
    // year, while the zone gives -14400 in July.
    if (!zone)
        return OffsetSeconds(hhmm);
    // `utc` is in seconds, not milliseconds. The result is in seconds east of UTC, negative to the
    // west, the same sign rule OffsetSeconds follows.
    return zone->offsetFromUtc(QDateTime::fromSecsSinceEpoch(qint64(utc), Qt::UTC));
}

} // namespace

// Takes a row, not a city number: a number from timer.xml needs 1 subtracted first. The reference
// points into the constant table, so it stays good for the life of the program and the caller
// frees nothing.
const ZoneCity& CityAt(int row)
{
    // Keeps the index inside the table: -1 and 143 both end up at row 0, while 142 is the last row
    // taken as it is.
    if (row < 0 || row >= kCityCount)
        row = 0;
    return kCities[row];
}

// Checks the 1-based form, so 0 is refused and 143 accepted, the reverse of what CityAt does with
// rows. Call it before turning a number into a row, since CityAt would quietly answer a bad one
// with row 0.
bool ValidCityNumber(int number)
{
    return number >= 1 && number <= kCityCount;
}

// Works on the magnitude and puts the sign back at the end, so hours and minutes always pull in
// the same direction. For -930: 930 splits into 9 and 30, giving 32400 + 1800 = 34200, returned as
// -34200.
int OffsetSeconds(std::int32_t hhmm)
{
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t v = hhmm < 0 ? -std::int64_t(hhmm) : hhmm;
    // The last two digits are minutes, not hundredths of an hour: 545 means 5 h 45 min, or 18000 +
    // 2700 = 20700 seconds.
    const std::int64_t seconds = (v / 100) * 3600 + (v % 100) * 60;
    return int(hhmm < 0 ? -seconds : seconds);
}

// Looks the zone up afresh on each call and keeps nothing, which suits a single question about any
// zone. For table rows asked about every second, CityOffsetSeconds avoids the repeated lookup.
int ZoneOffsetSeconds(const char* zone, std::int32_t hhmm, std::int64_t utc)
{
    // A null name skips the lookup and takes the same path as an unknown zone: `tz` stays null and
    // OffsetOf falls back to `hhmm`.
    std::unique_ptr<QTimeZone> tz = zone ? LookUpZone(zone) : nullptr;
    return OffsetOf(tz.get(), hhmm, utc);
}

// Caches the zone but not the offset: the offset is worked out anew for each `utc`, so a daylight
// saving change shows up at the right second without any reset.
int CityOffsetSeconds(int row, std::int64_t utc)
{
    // Built on the first call and kept until the program ends. Slot i belongs to kCities[i], so
    // the array has to stay as long as the table.
    static std::array<ZoneSlot, kCityCount> zoneSlots;
    // Must come before the slot is picked, as `row` indexes both zoneSlots and kCities below. An
    // outside row shares row 0's slot, so its zone and fallback offset still belong together.
    if (row < 0 || row >= kCityCount)
        row = 0;
    ZoneSlot& slot = zoneSlots[size_t(row)];
    // A lookup that finds nothing also counts as done, so a missing zone isn't searched for again
    // on later calls. If the lookup throws, the flag stays unset and the next call tries again.
    std::call_once(slot.once, [&] { slot.zone = LookUpZone(kCities[row].zone); });
    // Once call_once has returned, nothing writes to the slot again, so it can be read here
    // without a lock.
    return OffsetOf(slot.zone.get(), kCities[row].offset, utc);
}

} // namespace kx
