// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Main window.
#include "res/Templates.h"
#include "res/ids/MainIds.h"
#include <iterator>
using namespace kx;
using namespace MainIds;
// Lays out the main window as two custom controls, an 18-unit strip across the top and the large
// area below it.
static const ControlTemplate c[] = {
    {IDC_STATIC_MINI, Ctl::Custom, "IDC_STATIC_MINI", 0, 0, 437, 18, S_None},
    {IDC_STATIC_FRAME, Ctl::Custom, "IDC_STATIC_FRAME", 5, 20, 425, 228, S_None},
};
// The row count is taken from the table itself.
const DialogTemplate res::kDlg102 = {102, "Korvex", 437, 254, c, int(std::size(c))};
