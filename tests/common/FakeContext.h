// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The context every page test builds its page from: the same pieces the
// application hands a page, all fakes. Boxes, addresses, file dialogs,
// modal dialogs, settings-file errors and restart requests are recorded
// (dialogs are cancelled unless `dialogs.answer` says otherwise); the
// config folder is a temporary one; Alt+F5 counts as available until the
// test sets `hotKey`. The clock, the power-off, the sound
// controls, the trash, the hash engine and the session bus have no fake
// here: a test whose page needs one sets it in `context`, and a page that
// reaches for a missing one stops the test (kx::Need) rather than touch the
// real thing.
#include "base/AppContext.h"
#include "base/HotKeyAvailability.h"
#include "config/XmlErrorReporter.h"
#include "core/AppSettingsRecord.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestHooks.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

struct SettingsErrorRecorder : IXmlErrorReporter {
    void ReportXmlError(const std::string& text, const std::string&) override { reports.push_back(text); }
    std::vector<std::string> reports;
};

struct RestartRecorder : kx::IApplication {
    void RequestRestart() override { ++restarts; }
    int restarts = 0;
};

struct FakeContext {
    AppSettingsRecord settings; // all zero, as before config.xml is read
    QTemporaryDir dir;          // the config folder
    MessageBoxRecorder boxes;
    OpenUrlRecorder urls;
    FileDialogAnswer files{{}}; // cancels until given files
    ModalAnswer dialogs;        // cancels until given an answer
    SettingsErrorRecorder settingsErrors;
    RestartRecorder application;
    kx::HotKeyAvailability hotKey; // available until a test says otherwise
    kx::AppContext context;

    FakeContext()
    {
        context.settings = &settings;
        context.configDir = dir.path().toStdString();
        context.settingsErrors = &settingsErrors;
        context.application = &application;
        context.hotKey = &hotKey;
        context.ui.messageBox = &boxes;
        context.ui.fileDialog = &files;
        context.ui.urlOpener = &urls;
        context.ui.modal = &dialogs;
        context.ui.helpFolder = dir.path().toStdString() + "/help";
    }
    FakeContext(const FakeContext&) = delete;
    FakeContext& operator=(const FakeContext&) = delete;

    operator const kx::AppContext&() const { return context; }
    QString Path(const QString& name) const { return dir.filePath(name); }
};
