// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the application settings (core/AppSettingsRecord.h)
// in config.xml, section "SYSTEM".

#include "config/XmlErrorReporter.h"
#include "core/AppSettingsRecord.h"
#include "platform/MessageBox.h"

#include <set>
#include <string>
#include <utility>

// config.xml in the settings folder (kx::ProgramFolders::config).
const char* const kConfigFileName = "config.xml";

// Makes configDir when configDir/config.xml cannot be opened, with any
// missing folder above it (a fresh ~/.config); failures are ignored.
void EnsureConfigFolder(const std::string& configDir);
// errors: told when config.xml cannot be used (once per read or write).
void LoadAppSettings(AppSettingsRecord& s, const std::string& configDir, IXmlErrorReporter& errors);
void SaveAppSettings(AppSettingsRecord& s, const std::string& configDir, IXmlErrorReporter& errors);

// The error box of a settings file that cannot be used: no owner, caption
// CXMLFile::kErrorCaption, the error icon. What the application hands to
// every CXMLFile it opens. Each message is shown once a run: the pages open
// and save their files again and again, and a file that stays unusable (a
// folder in its place, a read-only file) would repeat its box at every
// change.
class CSettingsErrorBox : public IXmlErrorReporter {
public:
    explicit CSettingsErrorBox(kx::IMessageBox& box) : box(box) {}
    void ReportXmlError(const std::string& text, const std::string& caption) override;

private:
    kx::IMessageBox& box;
    std::set<std::pair<std::string, std::string>> shown; // main thread only, as CXMLFile
};
