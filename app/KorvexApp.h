// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: settings, the companion library, the
// single-instance lock and the main window's run.
#include "app/IconLibrary.h"
#include "app/KorvexDlg.h"
#include "app/TerminationWatcher.h"
#include "base/AppContext.h"
#include "base/HotKeyAvailability.h"
#include "core/AppSettingsRecord.h"
#include "core/Clock.h"
#include "core/ProgramFolders.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QByteArray>
#include <QPointer>
#include <memory>
#include <string>

class CSettingsErrorBox;
namespace kx {
class AsyncLogindPowerOff;
class DBusNotifier;
class ShowRequestServer;
class SingleInstance;
} // namespace kx

// Builds the one context every page is made from: the real clock,
// power-off, sound controls, trash, hash engine, session bus and
// user-interface services, the settings record and the config folder.
class CKorvexApp : public kx::IApplication {
public:
    static const char* const kMutexName;

    // The program's folders, as kx::RunningFolders() decides them; portals
    // is handed to the main window (empty: no shortcut portal). Watches for
    // termination requests from here on (a QApplication must exist).
    CKorvexApp(kx::ProgramFolders folders, PageTable pages, CKorvexDlg::ShortcutPortalFactory portals = {});
    // A program in exeDir laid out portably: settings in exeDir/config, the
    // companion library beside it.
    CKorvexApp(const std::string& exeDir, PageTable pages, CKorvexDlg::ShortcutPortalFactory portals = {});
    ~CKorvexApp() override;

    // What the pages and the window are handed; tests may replace a piece
    // before InitInstance. The settings record, the config folder, the hot
    // key availability and the application are the application's own.
    kx::AppContext& Context() { return context; }

    // The settings page's "Apply": the run ends as through "Exit" (after the
    // handler has returned) and Run starts a new instance.
    void RequestRestart() override;
    bool RestartRequested() const { return restartRequested; }

    // Start-up and the main window's run. Always false, as the run is over.
    bool InitInstance();
    int ExitInstance();
    // InitInstance, ExitInstance and a requested restart; the process's code.
    int Run();

    bool SecondInstance() const { return secondInstance; }
    // A second start hands the running instance this token (its launcher's
    // XDG_ACTIVATION_TOKEN, read before Qt may use it up) with the request
    // to show its window.
    void SetActivationToken(const QByteArray& token) { activationToken = token; }
    // The window as the previous process left it at Apply (RestartState::Take),
    // put back at start.
    void SetRestartState(RestartState state) { restoreAtStart = std::move(state); }
    // What a requested restart hands the new process.
    const RestartState& StateForRestart() const { return stateForRestart; }

    // A termination request (SIGTERM, SIGINT, SIGHUP, the end of the desktop
    // session, which reach it through the termination watcher): open modal
    // dialogs, message boxes and menus are cancelled, and any opened later
    // is cancelled at once; the main window's run then ends as through its
    // close box, so every page saves.
    void RequestClose() { termination.RequestClose(); }
    const CTerminationWatcher& Termination() const { return termination; }

private:
    void EndRun();

    kx::ProgramFolders folders;
    PageTable pages;
    AppSettingsRecord settings; // the one record of this run (config.xml)
    // The real pieces the context points to; they hold nothing.
    kx::SystemClock clock;
    kx::DesktopMessageBox messageBox;
    kx::DesktopFileDialog fileDialog;
    kx::DesktopUrlOpener urlOpener;
    kx::ShowingModalRunner modalRunner;
    kx::HotKeyAvailability hotKeyAvailability;
    QPointer<CKorvexDlg> runningDialog;
    CTerminationWatcher termination;
    std::unique_ptr<kx::AsyncLogindPowerOff> powerOff;
    std::unique_ptr<CSettingsErrorBox> settingsErrors;
    std::unique_ptr<kx::DBusNotifier> notifier;
    kx::AppContext context;
    std::unique_ptr<kx::SingleInstance> mutex;
    std::unique_ptr<kx::ShowRequestServer> showRequests;
    QByteArray activationToken;
    CKorvexDlg::ShortcutPortalFactory portalFactory;
    CIconLibrary companion;
    bool secondInstance = false;
    bool restartRequested = false;
    RestartState restoreAtStart;
    RestartState stateForRestart;
};
