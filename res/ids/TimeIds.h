// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the alarm clock page (template IDD_TIME).
namespace TimeIds {
enum : int {
    IDC_LOCAL_TIME = 1037,
    IDC_CITIES = 1038,
    IDC_DELETE_CITY = 1039,
    IDC_ADD_CITY = 1040,
    IDC_ZONE_SETTING = 1041,
    IDC_SHUTDOWN_LINE = 1042,
    IDC_ALARMS = 1043,
    IDC_ADD_ALARM = 1044,
    IDC_DELETE_ALARM = 1045,
    IDC_EDIT_ALARM = 1046,
    IDC_STOP_ALARM = 1047,
    IDC_SHUTDOWN_SETTING = 1048,
    IDC_ZONE_GROUP = 1057,
    IDC_ALARM_GROUP = 1058,
};
}
