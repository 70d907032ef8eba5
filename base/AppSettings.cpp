// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppSettings.h"
#include "base/Utils.h"
#include "config/XmlFile.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kSection[] = "SYSTEM";
std::string configPath(const std::string& configDir)
{
    return JoinPath(configDir, kConfigFileName);
}

// Missing folders above a user's settings folder (a fresh ~/.config) are
// made private, as the base directory rules ask.
void MakeParents(const std::string& dir)
{
    std::string parent;
    GetParentPath(dir, parent);
    if (parent.empty() || parent == dir || parent == "/")
        return;
    if (::mkdir(parent.c_str(), 0700) == 0 || errno != ENOENT)
        return;
    MakeParents(parent);
    ::mkdir(parent.c_str(), 0700);
}

// Beside the program the parent always exists and this makes one level, as
// it always did.
void MakeFolder(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0755) == 0 || errno != ENOENT)
        return;
    MakeParents(dir);
    ::mkdir(dir.c_str(), 0755);
}
} // namespace

void EnsureConfigFolder(const std::string& configDir)
{
    const std::string path = configPath(configDir);
    // Without O_NONBLOCK a named pipe in its place would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    MakeFolder(configDir); // failures are ignored
}

void LoadAppSettings(AppSettingsRecord& s, const std::string& configDir, IXmlErrorReporter& errors)
{
    s = AppSettingsRecord{};
    const std::string path = configPath(configDir);
    CXMLFile xml(errors);
    xml.Open(path);
    int count = 0;
    const AppSettingKey* keys = AppSettingKeys(&count);
    for (const AppSettingKey* k = keys; k != keys + count; ++k) {
        const int value = xml.ReadInt(kSection, k->name, k->defaultValue);
        s.*k->field = k->fixed ? k->defaultValue : value;
    }
    xml.Save(path);
}

void SaveAppSettings(AppSettingsRecord& s, const std::string& configDir, IXmlErrorReporter& errors)
{
    const std::string path = configPath(configDir);
    CXMLFile xml(errors);
    xml.Open(path, CXMLFile::OpenFor::Saving);
    int count = 0;
    const AppSettingKey* keys = AppSettingKeys(&count);
    for (const AppSettingKey* k = keys; k != keys + count; ++k) {
        if (k->fixed)
            s.*k->field = k->defaultValue;
        xml.WriteString(kSection, k->name, std::to_string(s.*k->field));
    }
    xml.Save(path);
}

void CSettingsErrorBox::ReportXmlError(const std::string& text, const std::string& caption)
{
    if (shown.emplace(text, caption).second)
        box.Show(nullptr, text, caption, kx::MB_ICONERROR);
}
