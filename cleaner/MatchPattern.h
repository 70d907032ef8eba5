// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Match texts of the file cleaner: "*.tmp; *.bak" split into patterns, and
// the unanchored wildcard test of one pattern against a full path.
#pragma once

#include <string>
#include <vector>

// Splits at ";", trims spaces (0x20 only) from both ends of each piece and
// drops empty pieces and exact repeats; the order of the text is kept.
std::vector<std::string> SplitPatterns(const std::string& matchText);

// True when the pattern occurs anywhere in the path. "*" is any run, "?" one
// character (a whole UTF-8 sequence, or one byte where the bytes are not
// valid UTF-8); only A to Z fold to lower case. After a failed attempt the next
// one starts behind the failing character, never earlier, so "ab" does not
// match "xaab". No allocation; both texts are zero-terminated.
bool MatchPattern(const char* pattern, const char* path);

inline bool MatchPattern(const std::string& pattern, const std::string& path)
{
    return MatchPattern(pattern.c_str(), path.c_str());
}
