// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the main window (template IDD_MAIN).
namespace MainIds {
enum : int {
    IDC_STATIC_MINI = 1000,  // the top strip: command bar and title button
    IDC_STATIC_FRAME = 1001, // navigation bar and page container
};
}
