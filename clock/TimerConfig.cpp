// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/TimerConfig.h"

#include "clock/CityTable.h"
#include "config/CountedList.h"
#include "config/XmlFile.h"

#include <algorithm>
#include <cstdio>

namespace kx {

namespace {

const char kSection[] = "TIMER";
// "city%02d" and "alarm%02d" name at most 99 entries of a list.
const int kMaxListKey = 99;

std::string Key(const char* format, int n)
{
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

std::string IntText(std::int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(value));
    return text;
}

// Both lists are numbered from 1 in the file.
std::string CityKey(int index)
{
    return Key("city%02d", index + 1);
}

// The stem of an alarm's five keys, "alarm01" for "alarm01.check".
std::string AlarmKey(int index)
{
    return Key("alarm%02d", index + 1);
}

const CountedList kCities{kSection, "city_num", 0, kMaxCities, CityKey};
// An alarm whose keys are all missing is still an alarm, with the defaults;
// the limit alone bounds a hand-edited count.
const CountedList kAlarms{kSection, "alarm_num", 0, kMaxAlarms, AlarmKey, CountedList::Bound::Limit};

} // namespace

TimerConfig LoadTimerConfig(const std::string& path, IXmlErrorReporter& errors)
{
    TimerConfig config;
    CXMLFile xml(errors);
    xml.Open(path);

    // A missing city reads as 0, which is no city.
    kCities.Read(xml, [&](const std::string& key) {
        const int number = xml.ReadInt(kSection, key, 0);
        const auto& list = config.cityNumbers;
        if (ValidCityNumber(number) && std::find(list.begin(), list.end(), number) == list.end())
            config.cityNumbers.push_back(number);
    });

    kAlarms.Read(xml, [&](const std::string& stem) {
        AlarmItem alarm;
        alarm.enabled = xml.ReadInt(kSection, stem + ".check", 0);
        alarm.time = std::uint32_t(xml.ReadInt(kSection, stem + ".time", 0));
        alarm.days = std::uint32_t(xml.ReadInt(kSection, stem + ".mode", 0));
        alarm.ringMode = xml.ReadInt(kSection, stem + ".sound_type", 0);
        alarm.sound = xml.ReadString(kSection, stem + ".sound", "");
        if (alarm.sound.size() > kMaxSoundPath)
            alarm.sound.clear();
        config.alarms.push_back(std::move(alarm));
    });

    config.shutEnable = xml.ReadInt(kSection, "shut_enable", 0);
    config.shutTime = xml.ReadInt(kSection, "shut_time", 0);
    xml.Save(path);
    return config;
}

bool SaveTimerConfig(const std::string& path, const TimerConfig& config, IXmlErrorReporter& errors)
{
    // A file broken since it was read is kept aside by Open and the writes
    // go into a fresh document.
    CXMLFile xml(errors);
    xml.Open(path);

    // Every entry takes its index: the counts are the lists' sizes.
    kCities.Write(xml, config.cityNumbers.size(), [&](const std::string& key, std::size_t i) {
        xml.WriteString(kSection, key, IntText(config.cityNumbers[i]));
        return true;
    });
    kAlarms.Write(xml, config.alarms.size(), [&](const std::string& stem, std::size_t i) {
        const AlarmItem& alarm = config.alarms[i];
        xml.WriteString(kSection, stem + ".check", IntText(alarm.enabled));
        xml.WriteString(kSection, stem + ".time", IntText(std::int32_t(alarm.time)));
        xml.WriteString(kSection, stem + ".mode", IntText(std::int32_t(alarm.days)));
        xml.WriteString(kSection, stem + ".sound_type", IntText(alarm.ringMode));
        xml.WriteString(kSection, stem + ".sound", alarm.sound);
        return true;
    });

    xml.WriteString(kSection, "shut_enable", IntText(config.shutEnable));
    xml.WriteString(kSection, "shut_time", IntText(config.shutTime));

    // A key written for the first time lands at the end of the section (a
    // second city after "shut_time"): every key goes back to its documented
    // place, leftovers of longer lists after the entries in use. Keys not
    // Korvex's stay in front, untouched.
    xml.MoveKeyToEnd(kSection, kCities.countKey);
    for (int i = 0; i < kMaxListKey; ++i)
        xml.MoveKeyToEnd(kSection, kCities.entryKey(i));
    xml.MoveKeyToEnd(kSection, kAlarms.countKey);
    for (int i = 0; i < kMaxListKey; ++i)
        for (const char* part : {"check", "time", "mode", "sound_type", "sound"})
            xml.MoveKeyToEnd(kSection, kAlarms.entryKey(i) + "." + part);
    xml.MoveKeyToEnd(kSection, "shut_enable");
    xml.MoveKeyToEnd(kSection, "shut_time");
    return xml.Save(path);
}

} // namespace kx
