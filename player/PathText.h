// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths are kept as the file system's own bytes from the file dialog, drops
// and media.xml to the player; a name with a line break or bytes that are
// not UTF-8 is only turned into text for the eye, never to open it.
#include <string>

namespace kx {

// UTF-8 text that tells every path apart: a backslash becomes "\\", line
// breaks, tabs and other control bytes "\n", "\t", "\xNN", and each byte
// outside valid UTF-8 "\xNN". Valid names without those read unchanged.
std::string DisplayPath(const std::string& bytes);

// A path as media.xml keeps it: as it is when it is valid UTF-8 without
// control characters, otherwise as a file URI ("file:///caf%E9.mp3"), which
// XML can hold and which no full path (they start with '/') can be mistaken
// for. StoredPath turns either back into the path's bytes.
std::string PathToStore(const std::string& path);
std::string StoredPath(const std::string& text);

// The part after the last '/'.
std::string BaseName(const std::string& path);

// The reason in a player's message about path, without the path: the text
// after "<path>: " when the message holds it, else the whole message.
std::string ReasonWithoutPath(const std::string& message, const std::string& path);

// "Skipped <name>: <reason>" for one file; with more, how many and the last:
// "Skipped 3 files; <name>: <reason>".
std::string SkipText(int count, const std::string& lastPath, const std::string& reason);

} // namespace kx
