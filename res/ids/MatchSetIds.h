// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the match set dialog (template IDD_MATCH_SET); OK and
// Cancel are kx::IDOK and kx::IDCANCEL.
namespace MatchSetIds {
enum : int {
    IDC_DELETE = 1031,
    IDC_ADD = 1066,
    IDC_ENTRIES = 1068,
    IDC_EDIT = 1069,
};
}
