// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/MatchConfig.h"

#include "config/CountedList.h"
#include "config/XmlFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

const char kSection[] = "AUTODEL";

std::string EntryKey(int index)
{
    char key[32];
    std::snprintf(key, sizeof key, "match%02d", index);
    return key;
}

// A hand-edited count is bounded by the entries the file holds, not by a
// limit: the page keeps ten, but a longer list in the file is all read.
const CountedList kMatches{kSection, "match_num", 10, std::numeric_limits<int>::max(), EntryKey};
// The dialog holds ten entries; a save writes up to eleven (match00 to
// match10), as it always has, so a hand-made list of eleven keeps them all.
const std::size_t kMaxWritten = 11;

std::string IntText(int value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

const char* const kMoveToTrashKey = "bMoveToTrash";

MatchConfig LoadMatchConfigFile(const std::string& path, IXmlErrorReporter& errors)
{
    MatchConfig config;
    CXMLFile xml(errors);
    xml.Open(path);
    config.matchCurrent = xml.ReadInt(kSection, "match_current", 0);
    config.moveToTrash = xml.ReadInt(kSection, kMoveToTrashKey, 0) != 0;
    kMatches.Read(xml, [&](const std::string& key) {
        std::string entry = xml.ReadString(kSection, key, "");
        if (!entry.empty())
            config.matchList.push_back(std::move(entry));
    });
    xml.Save(path);
    return config;
}

void SaveMatchConfigFile(const std::string& path, const MatchConfig& config, IXmlErrorReporter& errors)
{
    CXMLFile xml(errors);
    xml.Open(path, CXMLFile::OpenFor::Saving);
    // Every entry takes its index, written or not, as it always has.
    kMatches.Write(xml, std::min(config.matchList.size(), kMaxWritten), [&](const std::string& key, std::size_t i) {
        xml.WriteString(kSection, key, config.matchList[i]);
        return true;
    });
    xml.WriteString(kSection, "match_current", IntText(config.matchCurrent));
    xml.WriteString(kSection, kMoveToTrashKey, IntText(config.moveToTrash ? 1 : 0));
    xml.Save(path);
}
