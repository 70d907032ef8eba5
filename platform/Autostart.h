// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start at log-on: the XDG autostart entry Korvex.desktop in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart).
#include <string>

namespace kx {

std::string AutostartEntryPath();
// Writes (on) or removes (off) the entry; false when that failed, with the
// reason in why ("Permission denied"), as the system words it.
bool SetAutostartEntry(bool on, const std::string& executable, std::string* why = nullptr);
// The Exec value for a path, quoted as the desktop entry format requires.
std::string DesktopExecValue(const std::string& executable);

} // namespace kx
