#pragma once
// The application object: settings, the companion library, the
// single-instance lock and the main window's run.
#include "app/IconLibrary.h"
#include "app/KorvexDlg.h"
#include "base/AppContext.h"

#include <memory>
#include <string>

class CSettingsErrorBox;
class CTrash;
namespace kx {
class AsyncLogindPowerOff;
class SingleInstance;
}

// Builds the one context every page is made from: the real clock,
// power-off, sound controls, trash, hash engine, session bus and
// user-interface services, the settings record and the config folder.
class CKorvexApp : public kx::IApplication {
public:
    static const char* const kMutexName;

    CKorvexApp(std::string exeDir, PageTable pages);
    ~CKorvexApp() override;

    // What the pages and the window are handed; tests may replace a piece
    // before InitInstance. The settings record, the config folder and the
    // application are the application's own.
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

    // A termination request (SIGTERM, SIGINT, the end of the desktop
    // session): open modal dialogs, message boxes and menus are cancelled,
    // and any opened later is cancelled at once; the main window's run then
    // ends as through its close box, so every page saves.
    static void RequestClose();
    static bool CloseRequested();
    // SIGTERM and SIGINT reach RequestClose on the main thread (through a
    // socket pair read by a notifier: the handler only writes a byte); the
    // session manager's commit request does too. Call once a QApplication
    // exists.
    static void WatchTermination();

private:
    std::string exeDir;
    PageTable pages;
    std::unique_ptr<kx::AsyncLogindPowerOff> powerOff;
    std::unique_ptr<CTrash> trash;
    std::unique_ptr<CSettingsErrorBox> settingsErrors;
    kx::AppContext context;
    std::unique_ptr<kx::SingleInstance> mutex;
    CIconLibrary companion;
    bool secondInstance = false;
    bool restartRequested = false;
};
