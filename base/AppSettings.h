#pragma once
// Reading and writing the application settings (core/AppSettingsRecord.h)
// in config/config.xml, section "SYSTEM".

#include "config/XmlErrorReporter.h"
#include "core/AppSettingsRecord.h"
#include "platform/MessageBox.h"

#include <string>

// config/config.xml under the folder of the executable.
const char* const kConfigFileName = "config/config.xml";

void EnsureConfigFolder(const std::string& exeDir);
// errors: told when config.xml cannot be used (once per read or write).
void LoadAppSettings(AppSettingsRecord& s, const std::string& exeDir, IXmlErrorReporter& errors);
void SaveAppSettings(AppSettingsRecord& s, const std::string& exeDir, IXmlErrorReporter& errors);

// The error box of a settings file that cannot be used: no owner, caption
// CXMLFile::kErrorCaption, the error icon. What the application hands to
// every CXMLFile it opens.
class CSettingsErrorBox : public IXmlErrorReporter {
public:
    explicit CSettingsErrorBox(kx::IMessageBox& box) : box(box) {}
    void ReportXmlError(const std::string& text, const std::string& caption) override;

private:
    kx::IMessageBox& box;
};
