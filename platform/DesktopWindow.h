// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window called back by the user (a second start, a tray click) comes to
// the virtual desktop the user is on, not only to the one it was left on.

namespace kx {

// Asks the X11 window manager (EWMH _NET_WM_DESKTOP) to move the top-level
// window to the current desktop when it is on another one. True when the
// request was sent; false where there is nothing to do or no way to ask:
// no X11, one desktop, a window already there or on every desktop.
bool BringToCurrentDesktop(unsigned long window);

} // namespace kx
