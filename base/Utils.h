// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the pages: control anchoring, path texts, digit
// grouping, help topics and the product's web address.
#include "platform/OpenUrl.h"

#include <string>

class QWidget;
namespace kx {
struct Services;
} // namespace kx

struct AnchorEntry {
    int id;
    int flags;       // move mode in the low byte, size mode in the second
    int movePercent; // 0..100 of the size change added to the position
    int sizePercent; // 0..100 of the size change added to the size
};

enum : int {
    ANCHOR_MOVE_X = 1,
    ANCHOR_MOVE_Y = 2,
    ANCHOR_MOVE_XY = 4,
    ANCHOR_SIZE_X = 0x100,
    ANCHOR_SIZE_Y = 0x200,
    ANCHOR_SIZE_XY = 0x400,
};

enum : int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };

// Moves and resizes window's controls (found by id) by the table's share of
// the change from (lastWidth, lastHeight) to (cx, cy). Always 1.
int AnchorControls(const AnchorEntry* table, int count, int sizeType, int cx, int cy, int& lastWidth, int& lastHeight,
                   QWidget* window);

// Folder part of path, cut at the last "/" (or "\\"); empty and 0 when there is
// none or it is the first character. Returns the length.
int GetPathDir(std::string& out, const std::string& path);
// Folder of the running executable, without a trailing "/".
std::string GetExeDir();
// Text before the last "/"; "/" for an entry of the root; out unchanged
// without a "/".
const std::string& GetParentPath(const std::string& path, std::string& out);
// Text after the last "/", or the whole path.
const std::string& GetFileName(const std::string& path, std::string& out);
// "1234567" -> "1,234,567".
std::string& GroupDigits(std::string& digits);
// dir + "/" + name, never doubling the slash.
std::string JoinPath(const std::string& dir, const std::string& name);

// Opens <topic after "::/"> of the help folder (which stands in for the
// help file) in the browser, or its index.htm without a topic, through the
// services' address opener. Returns the launch result (above 32 = opened).
// Services without a help folder or an opener are a fault (kx::Need).
int ShowHelpTopic(const char* topic, const kx::Services& services);
// The topics that are no page's (each page names its own).
namespace HelpTopic {
constexpr const char* QuickStart = "::/Korvex/source/QuickStart.htm";
} // namespace HelpTopic

// The product's web address (a build setting) and opening it.
const char* WebSiteAddress();
int OpenWebSite(kx::IUrlOpener& opener);
