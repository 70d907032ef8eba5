// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/TimerConfig.h"

#include "clock/CityTable.h"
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

} // namespace

TimerConfig LoadTimerConfig(const std::string& path, IXmlErrorReporter& errors)
{
    TimerConfig config;
    CXMLFile xml(errors);
    xml.Open(path);

    const int cityCount = std::clamp(xml.ReadInt(kSection, "city_num", 0), 0, kMaxCities);
    for (int n = 1; n <= cityCount; ++n) {
        const int number = xml.ReadInt(kSection, Key("city%02d", n), 0);
        const auto& list = config.cityNumbers;
        if (ValidCityNumber(number) && std::find(list.begin(), list.end(), number) == list.end())
            config.cityNumbers.push_back(number);
    }

    const int alarmCount = std::clamp(xml.ReadInt(kSection, "alarm_num", 0), 0, kMaxAlarms);
    for (int n = 1; n <= alarmCount; ++n) {
        AlarmItem alarm;
        alarm.enabled = xml.ReadInt(kSection, Key("alarm%02d.check", n), 0);
        alarm.time = std::uint32_t(xml.ReadInt(kSection, Key("alarm%02d.time", n), 0));
        alarm.days = std::uint32_t(xml.ReadInt(kSection, Key("alarm%02d.mode", n), 0));
        alarm.ringMode = xml.ReadInt(kSection, Key("alarm%02d.sound_type", n), 0);
        alarm.sound = xml.ReadString(kSection, Key("alarm%02d.sound", n), "");
        if (alarm.sound.size() > kMaxSoundPath)
            alarm.sound.clear();
        config.alarms.push_back(std::move(alarm));
    }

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

    xml.WriteString(kSection, "city_num", IntText(std::int64_t(config.cityNumbers.size())));
    int n = 0;
    for (int number : config.cityNumbers)
        xml.WriteString(kSection, Key("city%02d", ++n), IntText(number));

    xml.WriteString(kSection, "alarm_num", IntText(std::int64_t(config.alarms.size())));
    n = 0;
    for (const AlarmItem& alarm : config.alarms) {
        ++n;
        xml.WriteString(kSection, Key("alarm%02d.check", n), IntText(alarm.enabled));
        xml.WriteString(kSection, Key("alarm%02d.time", n), IntText(std::int32_t(alarm.time)));
        xml.WriteString(kSection, Key("alarm%02d.mode", n), IntText(std::int32_t(alarm.days)));
        xml.WriteString(kSection, Key("alarm%02d.sound_type", n), IntText(alarm.ringMode));
        xml.WriteString(kSection, Key("alarm%02d.sound", n), alarm.sound);
    }

    xml.WriteString(kSection, "shut_enable", IntText(config.shutEnable));
    xml.WriteString(kSection, "shut_time", IntText(config.shutTime));

    // A key written for the first time lands at the end of the section (a
    // second city after "shut_time"): every key goes back to its documented
    // place, leftovers of longer lists after the entries in use. Keys not
    // Korvex's stay in front, untouched.
    xml.MoveKeyToEnd(kSection, "city_num");
    for (int k = 1; k <= kMaxListKey; ++k)
        xml.MoveKeyToEnd(kSection, Key("city%02d", k));
    xml.MoveKeyToEnd(kSection, "alarm_num");
    for (int k = 1; k <= kMaxListKey; ++k)
        for (const char* part : {"check", "time", "mode", "sound_type", "sound"})
            xml.MoveKeyToEnd(kSection, Key("alarm%02d.", k) + part);
    xml.MoveKeyToEnd(kSection, "shut_enable");
    xml.MoveKeyToEnd(kSection, "shut_time");
    return xml.Save(path);
}

} // namespace kx
