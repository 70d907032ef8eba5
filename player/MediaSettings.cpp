// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaSettings.h"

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

} // namespace

MediaSettings LoadMediaSettings(const std::string& path, IXmlErrorReporter& errors)
{
    MediaSettings settings;
    CXMLFile xml(errors);
    xml.Open(path);
    settings.random = xml.ReadInt(kSection, "random", 0);
    settings.repeat = xml.ReadInt(kSection, "repeat", 0);
    const int count = xml.ReadCount(kSection, "media_num", 0, kMaxMediaEntries, EntryKey);
    settings.volumn = xml.ReadInt(kSection, "volumn", 0);
    for (int i = 0; i < count; ++i) {
        std::string entry = StoredPath(xml.ReadString(kSection, EntryKey(i), ""));
        if (!entry.empty())
            settings.list.push_back(std::move(entry));
    }
    xml.Save(path);
    return settings;
}

bool SaveMediaSettings(const std::string& path, const MediaSettings& settings, IXmlErrorReporter& errors)
{
    // A file broken since it was read is kept aside by Open and the writes
    // go into a fresh document.
    CXMLFile xml(errors);
    xml.Open(path);
    int written = 0;
    for (const std::string& entry : settings.list) {
        if (xml.WriteString(kSection, EntryKey(written), PathToStore(entry)) == 0)
            ++written;
    }
    xml.WriteString(kSection, "random", std::to_string(settings.random));
    xml.WriteString(kSection, "repeat", std::to_string(settings.repeat));
    xml.WriteString(kSection, "media_num", std::to_string(written));
    xml.WriteString(kSection, "volumn", std::to_string(settings.volumn));
    return xml.Save(path);
}

} // namespace kx
