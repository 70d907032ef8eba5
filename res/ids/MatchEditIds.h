// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the match edit dialog (template IDD_MATCH_EDIT); OK and
// Cancel are kx::IDOK and kx::IDCANCEL.
namespace MatchEditIds {
enum : int {
    IDC_PATTERN = 1071,
};
}
