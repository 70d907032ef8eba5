#include "base/AppSettings.h"
#include "base/Utils.h"
#include "config/XmlFile.h"
#include "platform/MessageBox.h"

#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kSection[] = "SYSTEM";
std::string configPath(const std::string& exeDir) { return JoinPath(exeDir, kConfigFileName); }
} // namespace

void EnsureConfigFolder(const std::string& exeDir)
{
    const std::string path = configPath(exeDir);
    // Without O_NONBLOCK a named pipe in its place would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    std::string parent;
    GetParentPath(path, parent);
    ::mkdir(parent.c_str(), 0755);  // one level only; failures are ignored
}

void LoadAppSettings(AppSettingsRecord& s, const std::string& exeDir, IXmlErrorReporter& errors)
{
    s = AppSettingsRecord{};
    const std::string path = configPath(exeDir);
    CXMLFile xml(errors);
    xml.Open(path);
    int count = 0;
    const AppSettingKey* keys = AppSettingKeys(&count);
    for (const AppSettingKey* k = keys; k != keys + count; ++k)
        s.*k->field = xml.ReadInt(kSection, k->name, k->defaultValue);
    s.bSet = 1;
    s.bAbout = 1;
    xml.Save(path);
}

void SaveAppSettings(AppSettingsRecord& s, const std::string& exeDir, IXmlErrorReporter& errors)
{
    const std::string path = configPath(exeDir);
    CXMLFile xml(errors);
    xml.Open(path);
    s.bSet = 1;
    s.bAbout = 1;
    int count = 0;
    const AppSettingKey* keys = AppSettingKeys(&count);
    for (const AppSettingKey* k = keys; k != keys + count; ++k)
        xml.WriteString(kSection, k->name, std::to_string(s.*k->field));
    xml.Save(path);
}

void CSettingsErrorBox::ReportXmlError(const std::string& text, const std::string& caption)
{
    box.Show(nullptr, text, caption, kx::MB_ICONERROR);
}
