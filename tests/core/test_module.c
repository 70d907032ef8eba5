// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
/* A module for the core's own tests: one entry with a known answer. */
int kx_test_module_answer(void)
{
    return 42;
}
