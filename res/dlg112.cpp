// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Match edit dialog.
#include "res/Templates.h"
#include "res/ids/MatchEditIds.h"
#include <iterator>
using namespace kx;
using namespace MatchEditIds;
// Stacks one full-width edit field above an OK and a Cancel button and wraps them as the template.
static const ControlTemplate c[] = {
    {IDC_PATTERN, Ctl::Edit, "", 7, 9, 272, 14, S_None, 0, "Match pattern"},
    {1, Ctl::DefButton, "OK", 175, 30, 50, 14, S_None},
    {2, Ctl::Button, "Cancel", 229, 30, 50, 14, S_None},
};
// Taking the count from the array keeps it right when rows change.
const DialogTemplate res::kDlg112 = {112, "Match edit", 286, 51, c, int(std::size(c))};
