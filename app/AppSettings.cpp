/*
 * Loads and saves the program's integer settings, held in one section of an XML file in a given
 * folder. A single table ties each key to a record field and a default; loading and saving both
 * walk it, so a new setting needs a field and a row. The caller passes the record to fill or
 * write, and AppSettings() offers one shared by the whole process. EnsureConfigFolder is meant to
 * run before the first load, which also saves the file.
 */
#include "app/AppSettings.h"
#include "app/Utils.h"
#include "config/XmlFile.h"
#include "platform/MessageBox.h"

#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kSection[] = "SYSTEM";
// The names are those stored in the file, so renaming one leaves its saved value unread.
const AppSettingKey kKeys[] = {
    {"bStartUp", &AppSettingsRecord::bStartUp, 0},
    {"bStartHide", &AppSettingsRecord::bStartHide, 0},
    {"bHotKey", &AppSettingsRecord::bHotKey, 0},
    {"crcnum", &AppSettingsRecord::crcnum, 0},
    {"md5num", &AppSettingsRecord::md5num, 0},
    {"delnum", &AppSettingsRecord::delnum, 0},
    {"setnum", &AppSettingsRecord::setnum, 0},
    {"aboutnum", &AppSettingsRecord::aboutnum, 0},
    {"bTimer", &AppSettingsRecord::bTimer, 1},
    {"bHash", &AppSettingsRecord::bHash, 1},
    {"bDelete", &AppSettingsRecord::bDelete, 1},
    {"bMedia", &AppSettingsRecord::bMedia, 1},
    {"bSet", &AppSettingsRecord::bSet, 1},
    {"bAbout", &AppSettingsRecord::bAbout, 1},
    {"hash_intype", &AppSettingsRecord::hash_intype, 0},
    {"hash_arith", &AppSettingsRecord::hash_arith, 0},
};

std::string configPath(const std::string& exeDir) { return JoinPath(exeDir, kConfigFileName); }
} // namespace

const AppSettingKey* AppSettingKeys(int* count)
{
    if (count)
        *count = int(std::size(kKeys));
    return kKeys;
}

AppSettingsRecord& AppSettings()
{
    static AppSettingsRecord settings;
    return settings;
}

// Opening the file is the test: if that works, its folder exists and nothing is made. If only the
// file is missing, mkdir fails harmlessly on the existing folder.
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
    // Starts from a fresh record, so nothing from earlier use survives in a field the table does
    // not cover.
    s = AppSettingsRecord{};
    const std::string path = configPath(exeDir);
    CXMLFile xml(errors);
    xml.Open(path);
    for (const AppSettingKey& k : kKeys)
        s.*k.field = xml.ReadInt(kSection, k.name, k.defaultValue);
    // These two are forced on: a file with bSet 0 still loads as 1.
    s.bSet = 1;
    s.bAbout = 1;
    xml.Save(path);
}

void SaveAppSettings(AppSettingsRecord& s, const std::string& exeDir, IXmlErrorReporter& errors)
{
    const std::string path = configPath(exeDir);
    CXMLFile xml(errors);
    xml.Open(path);
    // Set before the loop so that the file gets 1 for both; the caller's record changes too.
    s.bSet = 1;
    s.bAbout = 1;
    for (const AppSettingKey& k : kKeys)
        xml.WriteString(kSection, k.name, std::to_string(s.*k.field));
    xml.Save(path);
}

void CSettingsErrorBox::ReportXmlError(const std::string& text, const std::string& caption)
{
    kx::MessageBox(nullptr, text, caption, kx::MB_ICONERROR);
}
