// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the mini player's host window (template IDD_MEDIA_HOST).
namespace MediaHostIds {
enum : int {
    IDC_PLAYER = 1072, // where the playback control sits
};
}
