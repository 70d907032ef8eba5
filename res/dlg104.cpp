// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Alarm dialog: time, weekdays, ring mode and sound of one alarm.
#include "res/Templates.h"
#include "res/ids/AlarmSetIds.h"
#include <iterator>
using namespace kx;
using namespace AlarmSetIds;
// Describes the alarm dialog as four group boxes stacked at the same left edge and width, for
// time, weekdays, mode and sound, with OK and Cancel below them. Group boxes and labels share the
// id -1, so code cannot tell them apart by id; a label instead carries the id of the field it
// stands beside. Weekdays run in columns 70 units apart, four in the first row and three in the
// second. The sound information text starts hidden, its space already reserved inside the last
// group.
static const ControlTemplate c[] = {
    {-1, Ctl::GroupBox, "Set Alarm TIME", 7, 4, 294, 32, S_None},
    {-1, Ctl::Text, "Alarm Time:", 15, 19, 45, 8, S_None, IDC_TIME},
    {IDC_TIME, Ctl::TimePicker, "", 65, 16, 80, 14, S_None},
    {-1, Ctl::GroupBox, "Set Alarm Date", 7, 40, 294, 46, S_None},
    {IDC_MONDAY, Ctl::CheckBox, "Monday", 15, 53, 60, 10, S_None},
    {IDC_TUESDAY, Ctl::CheckBox, "Tuesday", 85, 53, 60, 10, S_None},
    {IDC_WEDNESDAY, Ctl::CheckBox, "Wednesday", 155, 53, 60, 10, S_None},
    {IDC_THURSDAY, Ctl::CheckBox, "Thursday", 225, 53, 60, 10, S_None},
    {IDC_FRIDAY, Ctl::CheckBox, "Friday", 15, 69, 60, 10, S_None},
    {IDC_SATURDAY, Ctl::CheckBox, "Saturday", 85, 69, 60, 10, S_None},
    {IDC_SUNDAY, Ctl::CheckBox, "Sunday", 155, 69, 60, 10, S_None},
    {-1, Ctl::GroupBox, "Set Alarm Mode", 7, 90, 294, 32, S_None},
    {-1, Ctl::Text, "Alarm Mode:", 15, 105, 45, 8, S_None, IDC_RING_MODE},
    {IDC_RING_MODE, Ctl::DropList, "", 65, 102, 150, 80, S_VScroll},
    {-1, Ctl::GroupBox, "Set Alarm Sound", 7, 126, 294, 70, S_None},
    {-1, Ctl::Text, "Alarm File:", 15, 141, 45, 8, S_None, IDC_SOUND_FILE},
    {IDC_SOUND_FILE, Ctl::Edit, "", 65, 138, 200, 14, S_None},
    {IDC_BROWSE, Ctl::Button, "...", 269, 138, 24, 14, S_None, 0, "Browse", "Picks the sound file"},
    {IDC_SOUND_INFO, Ctl::Text, "", 15, 156, 278, 35, S_Hidden},
    {IDOK, Ctl::DefButton, "OK", 197, 202, 50, 14, S_None},
    {IDCANCEL, Ctl::Button, "Cancel", 251, 202, 50, 14, S_None},
};
// Keeps a pointer to the table, which is static and so outlives each use of the template.
const DialogTemplate res::kDlg104 = {104, "Set Alarm Time", 308, 222, c, int(std::size(c))};
