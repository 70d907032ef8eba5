// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Time zone picker dialog.
#include "res/Templates.h"
#include "res/ids/TimeZoneIds.h"
#include <iterator>
using namespace kx;
using namespace TimeZoneIds;
// Describes the time zone picker: one drop-down list in a titled group, with OK as the default
// button and Cancel. The list has no label, so it carries the name "Time zone" itself.
static const ControlTemplate c[] = {
    {-1, Ctl::GroupBox, "Select TimeZone", 7, 4, 272, 38, S_None},
    {IDC_ZONES, Ctl::DropList, "", 15, 19, 256, 150, S_VScroll, 0, "Time zone"},
    {IDOK, Ctl::DefButton, "OK", 175, 48, 50, 14, S_None},
    {IDCANCEL, Ctl::Button, "Cancel", 229, 48, 50, 14, S_None},
};
const DialogTemplate res::kDlg110 = {110, "Select timezone", 286, 67, c, int(std::size(c))};
