// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The world clock: city table, city times from the zone database, picker
// lines, local time line and the city list rules. Links only the clock core
// and Qt Core: the logic builds and runs without widgets.
#include "clock/CityTable.h"
#include "clock/WorldClock.h"
#include "tests/clock/ClockFakes.h"

#include <QByteArray>
#include <QTimeZone>
#include <QtTest>

#include <cstring>
#include <map>
#include <vector>

using kx::CityList;
using AddResult = kx::CityList::AddResult;
// Lets Qt Test keep an AddResult in a data column; without it addColumn and QFETCH could not
// handle the enum. It has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(AddResult)

class TestClockWorld : public QObject {
    Q_OBJECT

private slots:
    // Samples across the table, by zero-based row. The offset is written as signed hhmm, -1100 for
    // eleven hours behind UTC, and the names are compared letter for letter in the table's own
    // spelling.
    void tableRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("zone");
        QTest::newRow("first") << 0 << -1100 << "USA" << "Samoan" << "Pacific/Pago_Pago";
        QTest::newRow("honolulu") << 1 << -1000 << "USA" << "Honolulu" << "Pacific/Honolulu";
        // The table's offset can differ from the zone's: -400 here, while St. John's is three and
        // a half hours behind UTC in winter. City times use the zone, so the offset orders the
        // rows and serves as a fallback.
        QTest::newRow("st johns") << 46 << -400 << "Canada" << "St. John's" << "America/St_Johns";
        QTest::newRow("rio") << 51 << -300 << "Brazil" << "Rio de Janeiro" << "America/Sao_Paulo";
        QTest::newRow("dublin") << 55 << 0 << "Ireland" << "Dublin" << "Europe/Dublin";
        QTest::newRow("london") << 56 << 0 << "England" << "London" << "Europe/London";
        QTest::newRow("amsterdam") << 63 << 100 << "Holand" << "Amsterdam" << "Europe/Amsterdam";
        QTest::newRow("minsk") << 84 << 200 << "White Russia" << "Minsk" << "Europe/Minsk";
        QTest::newRow("antananarivo") << 102 << 300 << "Motor" << "Antananarivo" << "Indian/Antananarivo";
        QTest::newRow("tehran") << 104 << 300 << "Iran" << "Tehran" << "Asia/Tehran";
        QTest::newRow("mumbai") << 111 << 500 << "India" << "Mumbai" << "Asia/Kolkata";
        QTest::newRow("kathmandu") << 114 << 500 << "Nepal" << "Kathmandu" << "Asia/Kathmandu";
        QTest::newRow("tokyo") << 130 << 900 << "Japan" << "Tokyo" << "Asia/Tokyo";
        QTest::newRow("adelaide") << 136 << 1000 << "Australia" << "Adelaide" << "Australia/Adelaide";
        QTest::newRow("chatham") << 141 << 1200 << "New Zealand" << "Chatham Island" << "Pacific/Chatham";
        // Kiritimati carries -1100 although its zone is 14 hours ahead of UTC, and it stands after
        // the +1200 rows.
        QTest::newRow("last") << 142 << -1100 << "Kiribati" << "Kiritimati" << "Pacific/Kiritimati";
    }
    void tableRows()
    {
        QFETCH(int, row);
        QFETCH(int, offset);
        QFETCH(QString, country);
        QFETCH(QString, city);
        QFETCH(QString, zone);
        const kx::ZoneCity& c = kx::CityAt(row);
        QCOMPARE(c.offset, offset);
        QCOMPARE(QString::fromUtf8(c.country), country);
        QCOMPARE(QString::fromUtf8(c.city), city);
        QCOMPARE(QString::fromUtf8(c.zone), zone);
    }

    // Order and grouping of the whole table, and a zone the system knows for
    // every row (a misspelt zone would silently fall back to the fixed offset).
    void wholeTable()
    {
        std::map<int, int> rowsPerOffset;
        size_t longestCountry = 0, longestCity = 0;
        for (int row = 0; row < kx::kCityCount; ++row) {
            const kx::ZoneCity& c = kx::CityAt(row);
            // Checked first because a failed QVERIFY2 leaves the function, so the strlen calls
            // below do not meet a null pointer.
            QVERIFY2(c.country && c.city && c.zone, qPrintable(QString::number(row)));
            QVERIFY2(QTimeZone(QByteArray(c.zone)).isValid(), c.zone);
            // Offsets must not fall from one row to the next. Row 0 has no row before it, and the
            // last one is left out because its -1100 follows 1200.
            if (row > 0 && row < kx::kCityCount - 1)
                QVERIFY2(kx::CityAt(row - 1).offset <= c.offset, c.city);
            ++rowsPerOffset[c.offset];
            longestCountry = std::max(longestCountry, std::strlen(c.country));
            longestCity = std::max(longestCity, std::strlen(c.city));
        }
        // The counts add up to 143, the size of the table. The two rows at -1100 are the first and
        // the last, so a row moved to another group shows up here even when the order still holds.
        const std::map<int, int> expected = {
            {-1100, 2}, {-1000, 1}, {-900, 2}, {-800, 4}, {-700, 4}, {-600, 12}, {-500, 20},
            {-400, 3}, {-300, 5}, {0, 5}, {100, 21}, {200, 17}, {300, 11}, {400, 1}, {500, 8},
            {600, 2}, {700, 4}, {800, 8}, {900, 2}, {1000, 6}, {1200, 5}};
        QCOMPARE(rowsPerOffset, expected);
        // These lengths matter for the picker's columns: a country of 12 letters, "White Russia",
        // still leaves one space before the city, while a city of 14, "Rio de Janeiro", runs past
        // its column of 12.
        QCOMPARE(longestCountry, size_t(12));
        QCOMPARE(longestCity, size_t(14));
        // City numbers, as the city list keeps them, start at 1: number 1 is row 0 and 143 is row
        // 142. Zero is therefore not a city.
        QVERIFY(kx::ValidCityNumber(1) && kx::ValidCityNumber(143));
        QVERIFY(!kx::ValidCityNumber(0) && !kx::ValidCityNumber(144) && !kx::ValidCityNumber(-1));
    }

    void offsets_data()
    {
        QTest::addColumn<int>("hhmm");
        QTest::addColumn<int>("seconds");
        QTest::newRow("-1100") << -1100 << -39600;
        QTest::newRow("800") << 800 << 28800;
        // The sign covers the minutes too: -930 is -(9 * 3600 + 30 * 60) = -34200 seconds, not
        // nine hours back and thirty minutes forward.
        QTest::newRow("-930") << -930 << -34200;
        // The last two digits are minutes, not hundredths of an hour: 5 * 3600 + 45 * 60 = 20700.
        QTest::newRow("545") << 545 << 20700;
        QTest::newRow("0") << 0 << 0;
    }
    // Without a zone database the table's own offset stands in.
    void offsets()
    {
        QFETCH(int, hhmm);
        QFETCH(int, seconds);
        QCOMPARE(kx::OffsetSeconds(hhmm), seconds);
        // An unknown zone name gives the table's offset as it is, with no summer time added
        // although the moment is in July.
        QCOMPARE(kx::ZoneOffsetSeconds("Nowhere/Atlantis", hhmm, Utc("2024-07-01 00:00:00")), seconds);
        // A null zone name takes the same fallback, so a caller need not test for it first.
        QCOMPARE(kx::ZoneOffsetSeconds(nullptr, hhmm, 0), seconds);
    }

    // Moments chosen so that an error in offset, summer time or date shows in the text. Most lie
    // late in the UTC day, where cities to the east are already on the next date.
    void cityTime_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::newRow("tokyo next day") << 130 << "2008-03-04 23:30:00" << "08:30:00" << "2008-03-05";
        QTest::newRow("honolulu same day") << 1 << "2008-03-04 23:30:00" << "13:30:00" << "2008-03-04";
        QTest::newRow("mumbai half hour") << 111 << "2008-03-04 23:30:00" << "05:00:00" << "2008-03-05";
        QTest::newRow("london july") << 56 << "2024-07-15 12:00:00" << "13:00:00" << "2024-07-15";
        QTest::newRow("london january") << 56 << "2024-01-15 12:00:00" << "12:00:00" << "2024-01-15";
        // Summer time puts New York four hours behind UTC; a fixed five hours would give 18:30:00.
        QTest::newRow("new york july") << 36 << "2024-07-15 23:30:00" << "19:30:00" << "2024-07-15";
        QTest::newRow("sydney january") << 135 << "2024-01-10 23:30:00" << "10:30:00" << "2024-01-11";
        QTest::newRow("sydney july") << 135 << "2024-07-10 23:30:00" << "09:30:00" << "2024-07-11";
        QTest::newRow("st johns january") << 46 << "2024-01-10 23:30:00" << "20:00:00" << "2024-01-10";
        // In January this zone is 13 hours 45 minutes ahead, so 23:30 becomes 37:15, which is
        // 13:15 on the next date.
        QTest::newRow("chatham january") << 141 << "2024-01-10 23:30:00" << "13:15:00" << "2024-01-11";
        // Kiritimati and Samoan share -1100 in the table, yet at this same moment their results
        // are 25 hours apart: 13:30 on the 11th against 12:30 on the 10th.
        QTest::newRow("kiritimati") << 142 << "2024-01-10 23:30:00" << "13:30:00" << "2024-01-11";
        QTest::newRow("samoan") << 0 << "2024-01-10 23:30:00" << "12:30:00" << "2024-01-10";
        // Exactly midnight belongs to the new day, here also a new month and year.
        QTest::newRow("year end") << 130 << "2023-12-31 15:00:00" << "00:00:00" << "2024-01-01";
        QTest::newRow("leap day") << 1 << "2024-03-01 09:59:59" << "23:59:59" << "2024-02-29";
    }
    // City times come from the city's zone whatever the computer's own zone.
    void cityTime()
    {
        QFETCH(int, row);
        QFETCH(QString, utc);
        QFETCH(QString, time);
        QFETCH(QString, date);
        // The same answer is expected under three local zones. ScopedTz ends with the loop body,
        // so a zone lasts for one pass.
        for (const char* tz : {"UTC", "Asia/Shanghai", "America/Los_Angeles"}) {
            ScopedTz zone(tz);
            const kx::CityTimeText t = kx::CityTime(row, Utc(utc.toLatin1().constData()));
            QCOMPARE(QString::fromStdString(t.time), time);
            QCOMPARE(QString::fromStdString(t.date), date);
        }
    }

    // A line is the offset at the given moment, three spaces, the country filled to 13 characters
    // and the city filled to 12. The trailing spaces are part of the expected text.
    void pickerLines_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("line");
        QTest::newRow("first") << 0 << "2024-01-15 12:00:00" << "GMT-11:00   USA          Samoan      ";
        QTest::newRow("dublin winter") << 55 << "2024-01-15 12:00:00" << "GMT+00:00   Ireland      Dublin      ";
        // The same row reads GMT+00:00 in January, so the lines hold for one moment and have to be
        // made again when the offset changes.
        QTest::newRow("dublin summer") << 55 << "2024-07-15 12:00:00" << "GMT+01:00   Ireland      Dublin      ";
        QTest::newRow("mumbai") << 111 << "2024-07-15 12:00:00" << "GMT+05:30   India        Mumbai      ";
        QTest::newRow("st johns") << 46 << "2024-01-15 12:00:00" << "GMT-03:30   Canada       St. John's  ";
        // A city longer than its column is kept whole, not cut, and makes this line two characters
        // longer than the others.
        QTest::newRow("long name") << 51 << "2024-01-15 12:00:00" << "GMT-03:00   Brazil       Rio de Janeiro";
        QTest::newRow("chatham") << 141 << "2024-01-15 12:00:00" << "GMT+13:45   New Zealand  Chatham Island";
        QTest::newRow("kiritimati") << 142 << "2024-01-15 12:00:00" << "GMT+14:00   Kiribati     Kiritimati  ";
    }
    void pickerLines()
    {
        QFETCH(int, row);
        QFETCH(QString, utc);
        QFETCH(QString, line);
        const std::int64_t t = Utc(utc.toLatin1().constData());
        const std::vector<std::string> lines = kx::PickerLines(t);
        QCOMPARE(int(lines.size()), kx::kCityCount);
        // The list and the single-line call must agree, and a line's position in the list must
        // equal its table row, since the selected index is later used as that row.
        QCOMPARE(QString::fromStdString(lines[size_t(row)]), line);
        QCOMPARE(QString::fromStdString(kx::PickerLine(row, t)), line);
        QCOMPARE(kx::kDefaultCityRow, 55);
    }

    // Time, weekday and date have to come from the same local moment. The two spaces at the end
    // belong to the line.
    void localTimeLine_data()
    {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("line");
        QTest::newRow("wednesday") << "Europe/Berlin" << "2008-03-05 06:04:09"
                                   << "[LOCAL TIME]   07:04:09   Wednesday   2008-03-05  ";
        QTest::newRow("summer time") << "Europe/London" << "2024-07-15 12:00:00"
                                     << "[LOCAL TIME]   13:00:00   Monday   2024-07-15  ";
        // In UTC this is already Monday, 1 January; five hours back it is still Sunday in the old
        // year, so weekday and date must change together.
        QTest::newRow("sunday west") << "America/New_York" << "2024-01-01 04:59:59"
                                     << "[LOCAL TIME]   23:59:59   Sunday   2023-12-31  ";
        QTest::newRow("saturday") << "UTC" << "2000-01-01 00:00:00"
                                  << "[LOCAL TIME]   00:00:00   Saturday   2000-01-01  ";
    }
    void localTimeLine()
    {
        QFETCH(QString, tz);
        QFETCH(QString, utc);
        QFETCH(QString, line);
        ScopedTz zone(tz.toLatin1().constData());
        QCOMPARE(QString::fromStdString(kx::LocalTimeLine(Utc(utc.toLatin1().constData()))), line);
    }

    // Add takes a zero-based picker row, while the list stores city numbers, one higher: row 55 is
    // kept as 56.
    void addCity_data()
    {
        QTest::addColumn<std::vector<int>>("before");
        QTest::addColumn<int>("selIndex");
        QTest::addColumn<AddResult>("result");
        QTest::addColumn<std::vector<int>>("after");
        const std::vector<int> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("default line") << std::vector<int>{} << 55 << AddResult::Added << std::vector<int>{56};
        QTest::newRow("appended") << std::vector<int>{131, 2} << 0 << AddResult::Added
                                  << std::vector<int>{131, 2, 1};
        QTest::newRow("duplicate") << std::vector<int>{131, 56} << 55 << AddResult::Duplicate
                                   << std::vector<int>{131, 56};
        // Nine entries leave room for one more, so the tenth is taken; the limit is ten, not nine.
        QTest::newRow("nine then one") << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 142
                                       << AddResult::Added
                                       << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 143};
        QTest::newRow("full new") << ten << 55 << AddResult::Full << ten;
        // City 1 is in the list already, but a full list is reported before a duplicate is looked
        // for.
        QTest::newRow("full duplicate") << ten << 0 << AddResult::Full << ten;
        // An index of -1, nothing selected, is refused without touching the list; so is 143, one
        // past the last row.
        QTest::newRow("no selection") << std::vector<int>{1} << -1 << AddResult::Invalid << std::vector<int>{1};
        QTest::newRow("past the table") << std::vector<int>{1} << 143 << AddResult::Invalid
                                        << std::vector<int>{1};
    }
    void addCity()
    {
        QFETCH(std::vector<int>, before);
        QFETCH(int, selIndex);
        QFETCH(AddResult, result);
        QFETCH(std::vector<int>, after);
        CityList list;
        list.SetNumbers(before);
        // Makes sure SetNumbers kept the starting list whole; if it had dropped an entry, the
        // result of Add would be judged against the wrong list.
        QCOMPARE(list.Numbers(), before);
        QCOMPARE(list.Add(selIndex), result);
        QCOMPARE(list.Numbers(), after);
        QCOMPARE(QString(kx::kCityDuplicateText), QString("The item already in list"));
    }

    // The index is a position in the list, not a city number, and the entries that remain keep
    // their order. An index outside the list changes nothing and returns false.
    void deleteCity_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<std::vector<int>>("after");
        QTest::newRow("first of three") << 0 << true << std::vector<int>{131, 2};
        QTest::newRow("last") << 2 << true << std::vector<int>{56, 131};
        QTest::newRow("no selection") << -1 << false << std::vector<int>{56, 131, 2};
        QTest::newRow("past the list") << 3 << false << std::vector<int>{56, 131, 2};
    }
    void deleteCity()
    {
        QFETCH(int, index);
        QFETCH(bool, deleted);
        QFETCH(std::vector<int>, after);
        CityList list;
        list.SetNumbers({56, 131, 2});
        QCOMPARE(list.Delete(index), deleted);
        QCOMPARE(list.Numbers(), after);
    }

    // Numbers from a hand-edited file: only the first ten entries count,
    // invalid and repeated numbers are dropped.
    void setNumbers_data()
    {
        QTest::addColumn<std::vector<int>>("read");
        QTest::addColumn<std::vector<int>>("kept");
        // 143 is the last valid number and stays, 144 is one too far; the numbers that remain
        // close up without gaps.
        QTest::newRow("out of range") << std::vector<int>{0, 56, 144, -3, 143} << std::vector<int>{56, 143};
        // The first of two equal numbers is kept, so the order of first appearance is what the
        // user sees.
        QTest::newRow("repeated") << std::vector<int>{56, 2, 56, 2} << std::vector<int>{56, 2};
        QTest::newRow("eleven") << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    void setNumbers()
    {
        QFETCH(std::vector<int>, read);
        QFETCH(std::vector<int>, kept);
        CityList list;
        list.SetNumbers(read);
        QCOMPARE(list.Numbers(), kept);
    }

    // Numbers 131 and 112 stand for table rows 130 and 111, Tokyo and Mumbai. Both rows are asked
    // for the same moment, so their times fit together.
    void rowTexts()
    {
        CityList list;
        list.SetNumbers({131, 112});
        const std::int64_t t = Utc("2008-03-04 23:30:00");
        const CityList::Row tokyo = list.RowAt(0, t);
        QCOMPARE(tokyo.country, std::string("Japan"));
        QCOMPARE(tokyo.city, std::string("Tokyo"));
        QCOMPARE(tokyo.time, std::string("08:30:00"));
        QCOMPARE(tokyo.date, std::string("2008-03-05"));
        QCOMPARE(list.RowAt(1, t).city, std::string("Mumbai"));
        QCOMPARE(list.RowAt(1, t).time, std::string("05:00:00"));
        // Position 2 is one past the end and gives a row with an empty city, not a failure, so a
        // caller may ask for a position that has no entry.
        QCOMPARE(list.RowAt(2, t).city, std::string());
    }
};

// Starts the tests without a GUI application, in keeping with a test that links no widgets.
QTEST_GUILESS_MAIN(TestClockWorld)
#include "tst_clock_world.moc"
