// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// autodel.xml: the saved match entries of the delete page, section "AUTODEL".
#pragma once

#include "config/XmlErrorReporter.h"

#include <cstdint>
#include <string>
#include <vector>

struct MatchConfig {
    std::vector<std::string> matchList;
    int32_t matchCurrent = 0; // read and written back, never changed
    bool moveToTrash = false; // the page's "Move to Trash" box
};

// Key of the "Move to Trash" box, written after "match_current".
extern const char* const kMoveToTrashKey;

// Reads the file (creating it, holding only its root, when missing). Entries
// are read up to "match_num" (10 when missing) and no further than the last
// entry present, so a hand-edited count costs no more than the entries there
// are; empty and missing entries are skipped. A file that cannot be used goes
// to errors.
MatchConfig LoadMatchConfigFile(const std::string& path, IXmlErrorReporter& errors);
// Writes the entries from match00 on, at most eleven, then "match_num",
// "match_current" and the trash key. Keys of a longer earlier list stay.
void SaveMatchConfigFile(const std::string& path, const MatchConfig& config, IXmlErrorReporter& errors);
