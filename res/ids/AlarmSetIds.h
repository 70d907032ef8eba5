// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the "Set Alarm Time" dialog (template IDD_ALARM_SET).
namespace AlarmSetIds {
enum : int {
    IDC_TIME = 1009,
    IDC_MONDAY = 1010, // the weekdays follow in order up to Sunday
    IDC_TUESDAY = 1011,
    IDC_WEDNESDAY = 1012,
    IDC_THURSDAY = 1013,
    IDC_FRIDAY = 1014,
    IDC_SATURDAY = 1015,
    IDC_SUNDAY = 1016,
    IDC_RING_MODE = 1017,
    IDC_SOUND_FILE = 1018,
    IDC_BROWSE = 1019,
    IDC_SOUND_INFO = 1020,
};
}
