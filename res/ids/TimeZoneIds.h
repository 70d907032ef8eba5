// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the time zone picker (template IDD_TIMEZONE).
namespace TimeZoneIds {
enum : int {
    IDC_ZONES = 1023,
};
}
