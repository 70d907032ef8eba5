// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
/* A loadable library without the media module's entry. */
int korvex_not_a_player(void) { return 0; }
