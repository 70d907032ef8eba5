// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the delete file page (template IDD_DELFILE).
namespace DelFileIds {
enum : int {
    IDC_DIR_TREE = 1025,
    IDC_MATCH = 1026,
    IDC_RESULTS = 1027,
    IDC_SEARCH = 1030,
    IDC_DELETE = 1031,
    IDC_SET_MATCH = 1032,
    IDC_DIR_LABEL = 1049,
    IDC_MATCH_LABEL = 1050,
    IDC_LIST_FILENAME = 1051,
    IDC_MOVE_TO_TRASH = 1052,
    IDC_STATUS = 1063,
    IDC_CURRENT_PATH = 1065,
};
}
