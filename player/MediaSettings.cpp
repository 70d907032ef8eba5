#include "player/MediaSettings.h"

#include "config/XmlFile.h"

#include <cstdio>
#include <memory>

namespace kx {

namespace {

const char kSection[] = "MEDIA";

std::string EntryKey(int i)
{
    char key[32];
    std::snprintf(key, sizeof key, "media%03d", i);
    return key;
}

std::string IntText(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

MediaSettings LoadMediaSettings(const std::string& path)
{
    MediaSettings settings;
    CXMLFile xml;
    xml.Open(path);
    settings.random = xml.ReadInt(kSection, "random", 0);
    settings.repeat = xml.ReadInt(kSection, "repeat", 0);
    const int count = xml.ReadCount(kSection, "media_num", 0, kMaxMediaEntries, EntryKey);
    settings.volumn = xml.ReadInt(kSection, "volumn", 0);
    for (int i = 0; i < count; ++i) {
        std::string entry = xml.ReadString(kSection, EntryKey(i), "");
        if (!entry.empty())
            settings.list.push_back(std::move(entry));
    }
    xml.Save(path);
    return settings;
}

bool SaveMediaSettings(const std::string& path, const MediaSettings& settings)
{
    auto xml = std::make_unique<CXMLFile>();
    xml->Open(path);
    if (xml->ParseFailed()) {
        // The document of an unusable file takes no writes: keep that file
        // aside and write the settings anew.
        xml->Save(path);
        xml = std::make_unique<CXMLFile>();
        xml->Open(path);
    }
    int written = 0;
    for (const std::string& entry : settings.list) {
        if (xml->WriteString(kSection, EntryKey(written), entry) == 0)
            ++written;
    }
    xml->WriteString(kSection, "random", IntText(settings.random));
    xml->WriteString(kSection, "repeat", IntText(settings.repeat));
    xml->WriteString(kSection, "media_num", IntText(written));
    xml->WriteString(kSection, "volumn", IntText(settings.volumn));
    return xml->Save(path);
}

} // namespace kx
