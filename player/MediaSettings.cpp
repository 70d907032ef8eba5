// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaSettings.h"

#include "config/CountedList.h"
#include "config/XmlFile.h"
#include "player/PathText.h"

#include <cstdio>
#include <string>

namespace kx {

namespace {

const char kSection[] = "MEDIA";

std::string EntryKey(int i)
{
    char key[32];
    std::snprintf(key, sizeof key, "media%03d", i);
    return key;
}

const CountedList kEntries{kSection, "media_num", 0, kMaxMediaEntries, EntryKey};

} // namespace

MediaSettings LoadMediaSettings(const std::string& path, IXmlErrorReporter& errors)
{
    MediaSettings settings;
    CXMLFile xml(errors);
    xml.Open(path);
    settings.random = xml.ReadInt(kSection, "random", 0);
    settings.repeat = xml.ReadInt(kSection, "repeat", 0);
    settings.volumn = xml.ReadInt(kSection, "volumn", 0);
    kEntries.Read(xml, [&](const std::string& key) {
        std::string entry = StoredPath(xml.ReadString(kSection, key, ""));
        if (!entry.empty())
            settings.list.push_back(std::move(entry));
    });
    xml.Save(path);
    return settings;
}

bool SaveMediaSettings(const std::string& path, const MediaSettings& settings, IXmlErrorReporter& errors)
{
    // A file broken since it was read is kept aside by Open and the writes
    // go into a fresh document.
    CXMLFile xml(errors);
    xml.Open(path);
    // The count is written between "repeat" and "volumn", where a new file
    // has always held it.
    const int written = kEntries.WriteEntries(settings.list.size(), [&](const std::string& key, std::size_t i) {
        return xml.WriteString(kSection, key, PathToStore(settings.list[i])) == 0;
    });
    xml.WriteString(kSection, "random", std::to_string(settings.random));
    xml.WriteString(kSection, "repeat", std::to_string(settings.repeat));
    kEntries.WriteCount(xml, written);
    xml.WriteString(kSection, "volumn", std::to_string(settings.volumn));
    return xml.Save(path);
}

} // namespace kx
