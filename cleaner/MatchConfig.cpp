// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/MatchConfig.h"

#include "config/XmlFile.h"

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
    const int count = xml.ReadCount(kSection, "match_num", 10, std::numeric_limits<int>::max(), EntryKey);
    config.matchCurrent = xml.ReadInt(kSection, "match_current", 0);
    config.moveToTrash = xml.ReadInt(kSection, kMoveToTrashKey, 0) != 0;
    for (int i = 0; i < count; ++i) {
        std::string entry = xml.ReadString(kSection, EntryKey(i), "");
        if (!entry.empty())
            config.matchList.push_back(std::move(entry));
    }
    xml.Save(path);
    return config;
}

void SaveMatchConfigFile(const std::string& path, const MatchConfig& config, IXmlErrorReporter& errors)
{
    CXMLFile xml(errors);
    xml.Open(path, CXMLFile::OpenFor::Saving);
    int count = 0;
    for (const std::string& entry : config.matchList) {
        xml.WriteString(kSection, EntryKey(count), entry);
        ++count;
        if (count > 10)
            break;
    }
    xml.WriteString(kSection, "match_num", IntText(count));
    xml.WriteString(kSection, "match_current", IntText(config.matchCurrent));
    xml.WriteString(kSection, kMoveToTrashKey, IntText(config.moveToTrash ? 1 : 0));
    xml.Save(path);
}
