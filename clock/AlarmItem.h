// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One alarm, its texts in the alarm list, and the values the "Set Alarm Time"
// dialog exchanges with the page.
//
// Page contract (RebuildAlarmList, CDlgAlarmSet):
// - Each row of list IDC_ALARMS shows AlarmRow(alarm): columns "Alarm Time",
//   "Date", "Sound", "Mode" and the row's check box.
// - OnAddAlarm opens CDlgAlarmSet with NewAlarmValues(now); on OK the page
//   calls scheduler.AddAlarm(AlarmFromDialog(values)). OnEditAlarm opens it
//   with EditAlarmValues(alarm) and on OK calls scheduler.EditAlarm(row,
//   values). The dialog's mode list holds kRingModeCount lines of
//   RingModeDialogText; its day boxes are dayChecks (Monday first).
// - Before OK closes the dialog it shows AlarmSoundWarning() when that is not
//   empty: a warning only, the alarm is kept as entered.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kx {

class IMediaControl;

enum RingMode : std::int32_t {
    RING_ONCE = 0,
    RING_TWICE = 1,
    RING_1MIN = 2,
    RING_2MIN = 3,
    RING_5MIN = 4,
};
constexpr int kRingModeCount = 5;
constexpr int kMaxAlarms = 15;
// Longest sound path taken from timer.xml, in bytes: the longest path the
// system opens (PATH_MAX less its terminating zero).
constexpr std::size_t kMaxSoundPath = 4095;

struct AlarmItem {
    std::int32_t enabled = 1; // non-zero: takes part in the scheduler
    std::uint32_t time = 0;   // seconds since 1970 UTC; only its local time of day counts
    std::uint32_t days = 0;   // bit n: rings on weekday n, 0 = Sunday ... 6 = Saturday
    std::int32_t ringMode = RING_ONCE;
    std::string sound; // full path; empty: the alarm never rings

    bool operator==(const AlarmItem& o) const
    {
        return enabled == o.enabled && time == o.time && days == o.days && ringMode == o.ringMode && sound == o.sound;
    }
};

// "Once", "Twice", "1 Minute", "2 Minute", "5 Minute"; "" out of range.
const char* RingModeListText(std::int32_t mode);
// "Once", "Twice", "One minute", "Two minute", "Five minute"; "" out of range.
const char* RingModeDialogText(std::int32_t mode);
// Times the sound is played in a row: 1, 2, or 20 for the timed modes.
int RingPlayCount(std::int32_t mode);
// Minutes after which a timed mode's sound is stopped; 0 for Once and Twice.
int RingStopMinutes(std::int32_t mode);
// A ring mode outside 0..4 becomes RING_ONCE. True when it changed.
bool NormaliseRingMode(AlarmItem& alarm);

// "Mo", ":Tu", ":We", ":Th", ":Fr", ":Sa", ":Su" for the set days, in that order.
std::string DayText(std::uint32_t days);
// Local "%02d:%02d:%02d" of an alarm time.
std::string AlarmTimeText(std::uint32_t time);

struct AlarmRowText {
    std::string time, date, sound, mode;
    bool checked = false;
};
AlarmRowText AlarmRow(const AlarmItem& alarm);

// Day boxes of the dialog, Monday first; 1 = checked.
using DayChecks = std::array<std::int32_t, 7>;
std::uint32_t DaysFromChecks(const DayChecks& checks); // Monday 2 ... Saturday 64, Sunday 1
DayChecks ChecksFromDays(std::uint32_t days);

// The members of CDlgAlarmSet.
struct AlarmDialogValues {
    std::int64_t alarmTime = 0; // the picker; only its low 32 bits are kept
    DayChecks dayChecks{};
    std::string soundFile;
    std::int32_t ringMode = RING_ONCE;
};

// Add: the current time, every day, "Once", no file.
AlarmDialogValues NewAlarmValues(std::int64_t now);
// Edit: the alarm's own values.
AlarmDialogValues EditAlarmValues(const AlarmItem& alarm);
// The record an accepted Add creates (enabled, mode kept in range).
AlarmItem AlarmFromDialog(const AlarmDialogValues& values);
// What an accepted Edit changes: enabled, days, mode, time; the sound only
// when the file box is not empty (an emptied box keeps the old sound).
void ApplyAlarmEdit(AlarmItem& alarm, const AlarmDialogValues& values);

extern const char* const kNoSoundWarning; // "This alarm will not ring without a sound file"
// Gives soundFile to preview (the dialog's own control) and returns what the
// dialog should warn about: kNoSoundWarning for an empty path, the player's
// reason for a file it cannot play, "" when the file plays.
std::string AlarmSoundWarning(const std::string& soundFile, IMediaControl& preview);

} // namespace kx
