// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the settings page (template IDD_SET).
namespace SetIds {
enum : int {
    IDC_NORMAL_GROUP = 1057,
    IDC_PAGE_GROUP = 1058,
    IDC_AUTO_RUN = 1059,
    IDC_HOT_KEY = 1060,
    IDC_TIMER_PAGE = 1061,
    IDC_HASH_PAGE = 1062,
    IDC_DELETE_PAGE = 1063,
    IDC_MEDIA_PAGE = 1064,
    IDC_HOT_KEY_NOTE = 1090, // shown where Alt+F5 cannot be had
    IDC_APPLY = 1089,
};
}
