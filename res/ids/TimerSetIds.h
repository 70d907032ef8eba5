// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the power-off time dialog (template IDD_TIMER_SET).
namespace TimerSetIds {
enum : int {
    IDC_TIME = 1009,
    IDC_ENABLE = 1010,
};
}
