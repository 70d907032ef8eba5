// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// timer.xml, section "TIMER": the world clock's cities, the alarms and the
// daily power-off. Keys, in the order written: "city_num", "city01".., then
// "alarm_num" and per alarm "alarmNN.check", ".time", ".mode" (the day mask),
// ".sound_type" (the ring mode), ".sound", then "shut_enable", "shut_time".
//
// Page contract: LoadTimerConfig once at start (path: the executable's
// folder + "/config/timer.xml"); SaveTimerConfig after every change (city or
// alarm added, edited or deleted, power-off setting) and on every way the
// program ends.
#include "clock/AlarmItem.h"
#include "config/XmlErrorReporter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct TimerConfig {
    std::vector<int> cityNumbers; // 1..kCityCount
    std::vector<AlarmItem> alarms;
    std::int32_t shutEnable = 0;
    std::int32_t shutTime = 0; // seconds since 1970 UTC, signed 32-bit
};

// Reads the file, creating it (an empty root) when missing; a file that is
// not well-formed gives the settings file's error message and the defaults.
// A hand-edited file is taken safely: counts above kMaxCities / kMaxAlarms
// read only that many entries; city numbers outside 1..kCityCount and
// repeated ones are dropped; a sound path longer than kMaxSoundPath is
// refused (the alarm is kept without a sound). Ring modes are taken as
// stored (the alarm list sets unknown ones to Once).
TimerConfig LoadTimerConfig(const std::string& path, IXmlErrorReporter& errors);

// Updates the file in place (keys beyond the current counts stay as they
// were); a file that became unreadable is kept aside and written anew.
// False when the file could not be written.
bool SaveTimerConfig(const std::string& path, const TimerConfig& config, IXmlErrorReporter& errors);

} // namespace kx
