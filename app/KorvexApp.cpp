#include "app/KorvexApp.h"
#include "app/AppSettings.h"
#include "app/Utils.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

const char* const CKorvexApp::kMutexName = "7B1E5F03DA69C8E2B4170F5A3E9D6C81";

namespace {
QPointer<CKorvexDlg> runningDialog;
bool closeRequested = false;
} // namespace

void CKorvexApp::RequestClose()
{
    closeRequested = true;
    if (runningDialog)
        runningDialog->close();
}

CKorvexApp::CKorvexApp(std::string dir, CKorvexDlg::PageFactory f) : exeDir(std::move(dir)), factory(std::move(f)) {}

CKorvexApp::~CKorvexApp() = default;

bool CKorvexApp::InitInstance()
{
    CSettingsErrorBox errorBox(*services.messageBox);
    EnsureConfigFolder(exeDir);
    LoadAppSettings(AppSettings(), exeDir, errorBox);

    bool quitPosted = false;
    if (!companion.Load(JoinPath(exeDir, CIconLibrary::kFileName))) {
        services.messageBox->Show(nullptr, std::string("Can't find ") + CIconLibrary::kFileName, "Load Error",
                                  kx::MB_ICONINFORMATION);
        quitPosted = true;
    }

    mutex = std::make_unique<kx::SingleInstance>(kMutexName);
    if (mutex->AlreadyRunning()) {
        secondInstance = true;  // silent: the running instance is not disturbed
        return false;
    }

    CKorvexDlg dlg(&companion, factory);
    dlg.SetServices(services);
    dlg.OnInitDialog();
    if (quitPosted)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    runningDialog = &dlg;
    if (closeRequested)
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.close(); });
    dlg.DoModal();
    runningDialog = nullptr;
    return false;
}

int CKorvexApp::ExitInstance()
{
    if (mutex)
        mutex->Release();
    CSettingsErrorBox errorBox(*services.messageBox);
    SaveAppSettings(AppSettings(), exeDir, errorBox);
    companion.Unload();
    return 0;
}

int CKorvexApp::Run()
{
    InitInstance();
    int code = ExitInstance();
    if (RestartRequested() && !secondInstance) {
        ClearRestartRequest();
        // The lock is released and the settings are saved: the new instance
        // starts clean.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }
    return code;
}
