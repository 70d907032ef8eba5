// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Match set dialog.
#include "res/Templates.h"
#include "res/ids/MatchSetIds.h"
#include <iterator>
using namespace kx;
using namespace MatchSetIds;
// Describes the match dialog: a list of entries with Add, Delete and Edit in a column to its
// right, and OK and Cancel below the group. The last two rows use the literal ids 1 and 2, so
// handlers must match those values.
static const ControlTemplate c[] = {
    {-1, Ctl::GroupBox, "", 7, 4, 302, 114, S_None},
    {IDC_ENTRIES, Ctl::ListView, "", 14, 15, 232, 96, S_Border, 0, "Match entries"},
    {IDC_ADD, Ctl::Button, "Add", 252, 15, 50, 14, S_None},
    {IDC_DELETE, Ctl::Button, "Delete", 252, 33, 50, 14, S_None},
    {IDC_EDIT, Ctl::Button, "Edit", 252, 51, 50, 14, S_None},
    {1, Ctl::DefButton, "OK", 198, 124, 50, 14, S_None},
    {2, Ctl::Button, "Cancel", 259, 124, 50, 14, S_None},
};
const DialogTemplate res::kDlg111 = {111, "Match set", 316, 145, c, int(std::size(c))};
