// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the hash page (template IDD_HASH).
namespace HashIds {
enum : int {
    IDC_BROWSE = 1019,
    IDC_ARITH = 1031,
    IDC_INPUT = 1032,
    IDC_RESULT = 1033,
    IDC_TYPE = 1034,
    IDC_START = 1036,
    IDC_INPUT_LABEL = 1052,
    IDC_RESULT_LABEL = 1053,
    IDC_ARITH_LABEL = 1056,
    IDC_GROUP = 1057,
    IDC_TYPE_LABEL = 1059,
    IDC_PROGRESS = 1062,
    IDC_COMPARE_LABEL = 1080,
    IDC_COMPARE = 1081,
    IDC_COMPARE_MARK = 1082,
    // Made by the page, not the template: the whole digest, wrapped, and its copy button.
    IDC_COPY = 1083,
    IDC_DIGEST = 1084,
};
}
