// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the about page (template IDD_ABOUT).
namespace AboutIds {
enum : int {
    IDC_NOTES = 1002,
    IDC_LOGO = 1003,
    IDC_VERSION = 1004,
    IDC_LINK = 1005,
    IDC_WEBSITE_LABEL = 1006,
    IDC_COPYRIGHT = 1007,
    IDC_LINE = 1008,
};
}
