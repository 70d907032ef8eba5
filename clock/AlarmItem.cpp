// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/AlarmItem.h"

#include "clock/ClockTime.h"
#include "media/MediaControl.h"

namespace kx {

// Converts alarms between the stored record, the row shown in the list and the values the dialog
// edits, and holds the table of ring modes. An accepted dialog goes through ApplyAlarmEdit for
// both Add and Edit, so day bits, mode range and time are treated alike in both. The functions
// keep no state of their own; AlarmSoundWarning alone acts on something outside, the preview
// control it is given.
const char* const kNoSoundWarning = "This alarm will not ring without a sound file";

namespace {

struct RingModeInfo {
    const char* listText;
    const char* dialogText;
    int playCount;
    int stopMinutes;
};

// The mode is the index, so the rows must stay in the order of the RingMode values. A timed mode
// has two limits, plays and minutes: a 2-second sound is over after 20 plays, about 40 seconds,
// before the one-minute stop.
const RingModeInfo kRingModes[kRingModeCount] = {
    {"Once", "Once", 1, 0},
    {"Twice", "Twice", 2, 0},
    {"1 Minute", "One minute", 20, 1},
    {"2 Minute", "Two minute", 20, 2},
    {"5 Minute", "Five minute", 20, 5},
};

bool ValidMode(std::int32_t mode)
{
    return mode >= 0 && mode < kRingModeCount;
}

// Day boxes run Monday..Sunday; weekday bits run Sunday (0)..Saturday (6).
int DayBitOfCheck(int check)
{
    // Monday, box 0, gives bit 1; Sunday, box 6, gives 7 % 7 = bit 0.
    return (check + 1) % 7;
}

} // namespace

const char* RingModeListText(std::int32_t mode)
{
    return ValidMode(mode) ? kRingModes[mode].listText : "";
}

const char* RingModeDialogText(std::int32_t mode)
{
    return ValidMode(mode) ? kRingModes[mode].dialogText : "";
}

int RingPlayCount(std::int32_t mode)
{
    // An unknown mode plays once and has no stop time, the same as RING_ONCE.
    return ValidMode(mode) ? kRingModes[mode].playCount : 1;
}

int RingStopMinutes(std::int32_t mode)
{
    return ValidMode(mode) ? kRingModes[mode].stopMinutes : 0;
}

bool NormaliseRingMode(AlarmItem& alarm)
{
    if (ValidMode(alarm.ringMode))
        return false;
    alarm.ringMode = RING_ONCE;
    return true;
}

std::string DayText(std::uint32_t days)
{
    // The colon belongs to the day's text, so days = 5 (Sunday and Tuesday) reads ":Tu:Su".
    static const char* const parts[7] = {"Mo", ":Tu", ":We", ":Th", ":Fr", ":Sa", ":Su"};
    std::string text;
    for (int check = 0; check < 7; ++check)
        if (days & (1u << DayBitOfCheck(check)))
            text += parts[check];
    return text;
}

std::string AlarmTimeText(std::uint32_t time)
{
    return TimeText(LocalTm(std::int64_t(time)));
}

AlarmRowText AlarmRow(const AlarmItem& alarm)
{
    return {AlarmTimeText(alarm.time), DayText(alarm.days), alarm.sound,
            RingModeListText(alarm.ringMode), alarm.enabled != 0};
}

std::uint32_t DaysFromChecks(const DayChecks& checks)
{
    std::uint32_t days = 0;
    for (int check = 0; check < 7; ++check)
        if (checks[size_t(check)])
            days |= 1u << DayBitOfCheck(check);
    return days;
}

DayChecks ChecksFromDays(std::uint32_t days)
{
    DayChecks checks{};
    for (int check = 0; check < 7; ++check)
        checks[size_t(check)] = (days >> DayBitOfCheck(check)) & 1u;
    return checks;
}

AlarmDialogValues NewAlarmValues(std::int64_t now)
{
    AlarmDialogValues v;
    v.alarmTime = now;
    v.dayChecks.fill(1);
    return v;
}

AlarmDialogValues EditAlarmValues(const AlarmItem& alarm)
{
    AlarmDialogValues v;
    v.alarmTime = std::int64_t(alarm.time);
    v.dayChecks = ChecksFromDays(alarm.days);
    v.soundFile = alarm.sound;
    v.ringMode = alarm.ringMode;
    return v;
}

AlarmItem AlarmFromDialog(const AlarmDialogValues& values)
{
    AlarmItem alarm;
    ApplyAlarmEdit(alarm, values);
    alarm.sound = values.soundFile;
    return alarm;
}

void ApplyAlarmEdit(AlarmItem& alarm, const AlarmDialogValues& values)
{
    // Accepting an edit also switches a disabled alarm back on.
    alarm.enabled = 1;
    alarm.days = DaysFromChecks(values.dayChecks);
    alarm.ringMode = ValidMode(values.ringMode) ? values.ringMode : RING_ONCE;
    alarm.time = std::uint32_t(std::uint64_t(values.alarmTime));
    if (!values.soundFile.empty())
        alarm.sound = values.soundFile;
}

std::string AlarmSoundWarning(const std::string& soundFile, IMediaControl& preview)
{
    if (soundFile.empty())
        return kNoSoundWarning;
    if (preview.SetFileName(soundFile))
        return {};
    std::string reason = preview.LastError();
    // An empty result means the file plays, so a failure without a reason still needs a text.
    return reason.empty() ? "The sound file cannot be played: " + soundFile : reason;
}

} // namespace kx
