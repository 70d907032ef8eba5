// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Settings page.
#include "res/Templates.h"
#include "res/ids/SetIds.h"
#include <iterator>
using namespace kx;
using namespace SetIds;
// Describes the settings page as two groups of check boxes, one for start-up and the hot key, one
// for the optional pages, with Apply inside the second. The note's row is always part of the
// table, so hiding it is left to the page's code; it ends at 43 + 10 = 53, within the first
// group's 63, and nothing moves when it is hidden.
static const ControlTemplate c[] = {
    {IDC_NORMAL_GROUP, Ctl::GroupBox, "Normal", 5, 0, 367, 63, S_None},
    {IDC_AUTO_RUN, Ctl::CheckBox, "Auto Run at windows start ", 13, 18, 103, 10, S_None},
    {IDC_HOT_KEY, Ctl::CheckBox, "Show/Hide use hot key \"Alt+F5\"", 13, 31, 119, 10, S_None},
    // Shown only where Alt+F5 cannot be had on this desktop.
    {IDC_HOT_KEY_NOTE, Ctl::Text, "Not available on this desktop: no X11 key grab, no global shortcuts portal.", 25, 43,
     340, 10, S_None},
    {IDC_PAGE_GROUP, Ctl::GroupBox, "Page", 5, 68, 367, 105, S_None},
    {IDC_TIMER_PAGE, Ctl::CheckBox, "Alarm Clock Page", 13, 82, 71, 10, S_None},
    {IDC_HASH_PAGE, Ctl::CheckBox, "Hash Calculate Page", 13, 94, 81, 10, S_None},
    {IDC_DELETE_PAGE, Ctl::CheckBox, "Delete File Page", 13, 106, 67, 10, S_None},
    {IDC_MEDIA_PAGE, Ctl::CheckBox, "Mini Player Page", 13, 119, 68, 10, S_None},
    {IDC_APPLY, Ctl::Button, "Apply", 13, 156, 50, 14, S_None, 0, nullptr, "Restarts Korvex with these settings"},
};
const DialogTemplate res::kDlg107 = {107, "", 378, 235, c, int(std::size(c))};
