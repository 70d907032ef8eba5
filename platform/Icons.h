// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Korvex's own icons, drawn as vector shapes at whatever size they are
// painted. They cost nothing until painted: no image readers, no icon theme
// search before the first window is up.
#include <QIcon>

namespace kx {

enum class Glyph {
    App,       // the stopwatch of the program's own icon
    Alarm,     // alarm clock
    Key,       // hash calculator
    Trash,     // file cleaner
    Note,      // music player
    Gear,      // settings
    Info,      // about
    ArrowDown,
    Restore,   // window size
    Help,
    Globe,     // web site
    ArrowRight,
    Computer,
    Drive,
    Desktop,
    Folder,
};

QIcon DrawnIcon(Glyph glyph);

// The desktop's icon of that name when the desktop has chosen an icon theme,
// the drawn one otherwise (no theme: searching one would only find the
// generic fallback, and it is the slowest part of showing the window).
QIcon DesktopIcon(const char* themeName, Glyph glyph);

} // namespace kx
