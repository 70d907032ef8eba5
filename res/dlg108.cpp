// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Shut-down time dialog.
#include "res/Templates.h"
#include "res/ids/TimerSetIds.h"
#include <iterator>
using namespace kx;
using namespace TimerSetIds;
// Describes the shut-down dialog: a check box and a time picker in one untitled group, with OK and
// Cancel below. The check box has S_LeftText, in line with the label under it.
static const ControlTemplate c[] = {
    {-1, Ctl::GroupBox, "", 7, 2, 174, 40, S_None},
    {IDC_ENABLE, Ctl::CheckBox, "Enable Shut Down:", 15, 11, 78, 10, S_LeftText},
    {-1, Ctl::Text, "Shut Down Time:", 15, 27, 60, 8, S_None, IDC_TIME},
    {IDC_TIME, Ctl::TimePicker, "", 84, 24, 70, 14, S_None},
    {IDOK, Ctl::DefButton, "OK", 77, 48, 50, 14, S_None},
    {IDCANCEL, Ctl::Button, "Cancel", 131, 48, 50, 14, S_None},
};
const DialogTemplate res::kDlg108 = {108, "Set Shut Down Time", 188, 67, c, int(std::size(c))};
