// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KorvexApp.h"
#include "base/AppSettings.h"
#include "base/Utils.h"
#include "cleaner/Trash.h"
#include "clock/LogindPowerOff.h"
#include "hash/HashEngineLoader.h"
#include "media/MediaLoader.h"
#include "platform/Notifier.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "tqarith/HashEngine.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QProcess>
#include <QTimer>

const char* const CKorvexApp::kMutexName = "7B1E5F03DA69C8E2B4170F5A3E9D6C81";

CKorvexApp::CKorvexApp(kx::ProgramFolders f, PageTable table, CKorvexDlg::ShortcutPortalFactory portals)
    : folders(std::move(f)), pages(std::move(table)), termination([this] { EndRun(); }),
      powerOff(std::make_unique<kx::AsyncLogindPowerOff>()), notifier(std::make_unique<kx::DBusNotifier>()),
      portalFactory(std::move(portals))
{
    // Each piece is only made here; none opens a library or a connection
    // before a page first uses it.
    context.settings = &settings;
    context.configDir = folders.config;
    context.clock = &clock;
    context.powerOff = powerOff.get();
    context.media = [dir = folders.modules] { return kx::NewMediaControlIn(dir); };
    context.prepareMedia = [dir = folders.modules] {
        auto engine = std::make_shared<kx::MediaPreparer>(dir);
        engine->Start();
        return std::shared_ptr<void>(engine);
    };
    context.trash = [] { return TrashRemoval(); };
    context.trashFolders = [] { return TrashFolderTest(TrashPlaces::Real()); };
    context.hashEngine = [dir = folders.modules](std::string& why) { return kx::NewHashEngineIn(dir, why); };
    if (kx::SessionBusConfigured())
        context.sessionBus = [] { return QDBusConnection::sessionBus(); };
    context.notifier = notifier.get();
    context.application = this;
    context.hotKey = &hotKeyAvailability;
    context.ui.messageBox = &messageBox;
    context.ui.fileDialog = &fileDialog;
    context.ui.urlOpener = &urlOpener;
    context.ui.modal = &modalRunner;
    context.ui.helpFolder = folders.help;
}

CKorvexApp::CKorvexApp(const std::string& exeDir, PageTable table, CKorvexDlg::ShortcutPortalFactory portals)
    : CKorvexApp(kx::PortableFolders(exeDir), std::move(table), std::move(portals))
{
}

CKorvexApp::~CKorvexApp() = default;

void CKorvexApp::EndRun()
{
    if (runningDialog)
        runningDialog->EndDialog(kx::IDCANCEL);
}

void CKorvexApp::RequestRestart()
{
    restartRequested = true;
    // Posted: the main window's loop ends once the page's handler has returned.
    QTimer::singleShot(0, &termination, [this] { EndRun(); });
}

bool CKorvexApp::InitInstance()
{
    kx::IMessageBox& boxes = kx::Need(context.ui.messageBox, "message box");
    CSettingsErrorBox errorBox(boxes);
    EnsureConfigFolder(folders.config);
    LoadAppSettings(settings, folders.config, errorBox);
    if (!context.settingsErrors) {
        settingsErrors = std::make_unique<CSettingsErrorBox>(boxes);
        context.settingsErrors = settingsErrors.get();
    }

    bool quitPosted = false;
    if (!companion.Load(JoinPath(folders.modules, CIconLibrary::kFileName))) {
        boxes.Show(nullptr, std::string("Can't find ") + CIconLibrary::kFileName, "Load Error", kx::MB_ICONINFORMATION);
        quitPosted = true;
    }

    mutex = std::make_unique<kx::SingleInstance>(kMutexName);
    if (mutex->AlreadyRunning()) {
        // Silent: the running instance shows its window (hidden with no
        // tray, it has no other way back), and this one ends.
        secondInstance = true;
        kx::RequestShow(mutex->SocketPath(), activationToken);
        return false;
    }
    showRequests = std::make_unique<kx::ShowRequestServer>(mutex->SocketPath());
    QObject::connect(showRequests.get(), &kx::ShowRequestServer::ShowRequested, qApp, [this](const QByteArray& token) {
        if (!runningDialog)
            return; // still starting: the window shows anyway
        // Wayland compositors raise a window only for a
        // request carrying a launcher's token; Qt takes it
        // from the environment at the next activation.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token);
        runningDialog->ShowMainWindow();
    });

    CKorvexDlg dlg(&companion, context, pages, portalFactory);
    dlg.OnInitDialog();
    dlg.Restore(restoreAtStart);
    restoreAtStart = {};
    if (quitPosted)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    runningDialog = &dlg;
    if (termination.Requested())
        dlg.EndDialog(kx::IDCANCEL); // asked to end during start-up
    // Every way out ends this run; the pages save on its way out.
    dlg.DoModal();
    runningDialog = nullptr;
    if (restartRequested)
        stateForRestart = dlg.StateAtEnd();
    return false;
}

int CKorvexApp::ExitInstance()
{
    showRequests.reset();
    if (mutex)
        mutex->Release();
    CSettingsErrorBox errorBox(kx::Need(context.ui.messageBox, "message box"));
    SaveAppSettings(settings, folders.config, errorBox);
    companion.Unload();
    // The request has been met; a later run starts afresh.
    termination.Reset();
    return 0;
}

int CKorvexApp::Run()
{
    InitInstance();
    int code = ExitInstance();
    if (restartRequested && !secondInstance) {
        restartRequested = false;
        // The lock is released and the settings are saved: the new instance
        // starts clean, with the window as it was.
        QProcess next;
        next.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(RestartState::kVariable), QString::fromLatin1(stateForRestart.Encode()));
        next.setProcessEnvironment(env);
        next.startDetached();
    }
    return code;
}
