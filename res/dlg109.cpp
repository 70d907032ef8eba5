// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Alarm clock page.
#include "res/Templates.h"
#include "res/ids/TimeIds.h"
#include <iterator>
using namespace kx;
using namespace TimeIds;
// Describes the alarm clock page: the local time and world clock in the upper group, the alarms in
// the lower one, and the daily shut-down line at the bottom. Buttons stand in one column at 317,
// to the right of the list or line they act on. Several share a caption, such as Add or Setting,
// so each has its own longer name, such as "Add city" and "Add alarm", to tell them apart. The
// time zone Setting button starts hidden.
static const ControlTemplate c[] = {
    {IDC_ZONE_GROUP, Ctl::GroupBox, "Time zone", 4, 0, 368, 116, S_None},
    {IDC_LOCAL_TIME, Ctl::Edit, "", 10, 11, 303, 14, S_ReadOnly, 0, "Local time"},
    {IDC_CITIES, Ctl::ListView, "", 10, 30, 303, 80, S_Border, 0, "World clock"},
    {IDC_ADD_CITY, Ctl::Button, "Add", 317, 66, 50, 14, S_None, 0, "Add city"},
    {IDC_DELETE_CITY, Ctl::Button, "Delete", 317, 81, 50, 14, S_None, 0, "Delete city"},
    {IDC_ZONE_SETTING, Ctl::Button, "Setting", 317, 96, 50, 14, S_Hidden, 0, "Time zone setting"},
    {IDC_ALARM_GROUP, Ctl::GroupBox, "Alarm clock", 5, 121, 367, 85, S_None},
    {IDC_ALARMS, Ctl::ListView, "", 10, 133, 303, 70, S_Border, 0, "Alarms"},
    {IDC_STOP_ALARM, Ctl::Button, "StopAlarm", 317, 144, 50, 14, S_None, 0, "Stop alarm"},
    {IDC_ADD_ALARM, Ctl::Button, "Add", 317, 159, 50, 14, S_None, 0, "Add alarm"},
    {IDC_DELETE_ALARM, Ctl::Button, "Delete", 317, 174, 50, 14, S_None, 0, "Delete alarm"},
    {IDC_EDIT_ALARM, Ctl::Button, "Edit", 317, 189, 50, 14, S_None, 0, "Edit alarm"},
    {IDC_SHUTDOWN_LINE, Ctl::Edit, "", 10, 214, 303, 14, S_ReadOnly, 0, "Daily shut down"},
    {IDC_SHUTDOWN_SETTING, Ctl::Button, "Setting", 317, 214, 50, 14, S_None, 0, "Shut down setting",
     "Sets the daily shut down time"},
};
const DialogTemplate res::kDlg109 = {109, "", 378, 235, c, int(std::size(c))};
