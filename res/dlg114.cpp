// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Mini player host window: one hidden place-holder where the player goes.
#include "res/Templates.h"
#include "res/ids/MediaHostIds.h"
#include <iterator>
using namespace kx;
using namespace MediaHostIds;
static const ControlTemplate c[] = {
    {IDC_PLAYER, Ctl::Frame, "", 0, 0, 239, 177, S_Hidden | S_Border},
};
const DialogTemplate res::kDlg114 = {114, "Mini Player", 239, 177, c, int(std::size(c))};
