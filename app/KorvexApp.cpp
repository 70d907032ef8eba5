#include "app/KorvexApp.h"
#include "base/AppSettings.h"
#include "base/Utils.h"
#include "cleaner/Trash.h"
#include "clock/LogindPowerOff.h"
#include "core/Clock.h"
#include "hash/HashEngineLoader.h"
#include "media/MediaLoader.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Notifier.h"
#include "platform/OpenUrl.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "tqarith/HashEngine.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

const char* const CKorvexApp::kMutexName = "7B1E5F03DA69C8E2B4170F5A3E9D6C81";

namespace {
QPointer<CKorvexDlg> runningDialog;
bool closeRequested = false;
int signalPipe[2] = {-1, -1};

void cancelDialog(QDialog* d)
{
    d->reject();
    // A dialog whose reject refuses still ends: the program is going.
    if (d->isVisible())
        d->done(QDialog::Rejected);
}

void cancelOpenWindows()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) {
            popup->hide();
            break;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            cancelDialog(d);
}

// Once termination is requested, a dialog, box or menu opened afterwards
// (say by a page whose box was just cancelled) is cancelled as soon as its
// own loop runs: a call made before that loop starts would leave it waiting
// for good.
class LateWindowCanceller : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && closeRequested) {
            if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow()) {
                QPointer<QDialog> guard(d);
                QMetaObject::invokeMethod(
                    d,
                    [guard] {
                        if (guard && guard->isVisible())
                            cancelDialog(guard);
                    },
                    Qt::QueuedConnection);
            } else if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowType() == Qt::Popup) {
                QPointer<QWidget> guard(w);
                QMetaObject::invokeMethod(
                    w,
                    [guard] {
                        if (guard)
                            guard->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};
QPointer<LateWindowCanceller> canceller;

void onTerminationSignal(int)
{
    const int saved = errno;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
    errno = saved;
}
} // namespace

void CKorvexApp::RequestClose()
{
    closeRequested = true;
    if (qApp && !canceller) {
        canceller = new LateWindowCanceller(qApp);
        qApp->installEventFilter(canceller);
    }
    cancelOpenWindows();
    // The modal loops unwind first; the main window's run then ends and
    // closes the pages on its one way out.
    if (runningDialog)
        runningDialog->EndDialog(kx::IDCANCEL);
}

bool CKorvexApp::CloseRequested()
{
    return closeRequested;
}

void CKorvexApp::WatchTermination()
{
    if (!qApp || signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        RequestClose();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // SIGHUP: the terminal that started Korvex was closed.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    if (auto* gui = qobject_cast<QGuiApplication*>(qApp))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { RequestClose(); });
}

CKorvexApp::CKorvexApp(kx::ProgramFolders f, PageTable table)
    : folders(std::move(f)), pages(std::move(table)), powerOff(std::make_unique<kx::AsyncLogindPowerOff>()),
      notifier(std::make_unique<kx::DBusNotifier>())
{
    // Each piece is only made here; none opens a library or a connection
    // before a page first uses it.
    context.settings = &AppSettings();
    context.configDir = folders.config;
    context.clock = &kx::SystemClockInstance();
    context.powerOff = powerOff.get();
    context.media = [] { return kx::NewMediaControl(); };
    context.prepareMedia = [dir = folders.modules] {
        auto engine = std::make_shared<kx::MediaPreparer>(dir);
        engine->Start();
        return std::shared_ptr<void>(engine);
    };
    context.trash = [] { return TrashRemoval(); };
    context.hashEngine = [](std::string& why) { return kx::NewHashEngine(why); };
    if (kx::SessionBusConfigured())
        context.sessionBus = [] { return QDBusConnection::sessionBus(); };
    context.notifier = notifier.get();
    context.application = this;
    context.ui.messageBox = &kx::SystemMessageBox();
    context.ui.fileDialog = &kx::SystemFileDialog();
    context.ui.urlOpener = &kx::SystemUrlOpener();
    context.ui.modal = &kx::ShowingModalRunner();
}

CKorvexApp::CKorvexApp(const std::string& exeDir, PageTable table)
    : CKorvexApp(kx::PortableFolders(exeDir), std::move(table))
{
}

CKorvexApp::~CKorvexApp() = default;

void CKorvexApp::RequestRestart()
{
    restartRequested = true;
    // Posted: the main window's loop ends once the page's handler has returned.
    QTimer::singleShot(0, qApp, [] {
        if (runningDialog)
            runningDialog->EndDialog(kx::IDCANCEL);
    });
}

bool CKorvexApp::InitInstance()
{
    kx::IMessageBox& boxes = kx::Need(context.ui.messageBox, "message box");
    CSettingsErrorBox errorBox(boxes);
    EnsureConfigFolder(folders.config);
    LoadAppSettings(AppSettings(), folders.config, errorBox);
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
    QObject::connect(showRequests.get(), &kx::ShowRequestServer::ShowRequested, qApp, [](const QByteArray& token) {
        if (!runningDialog)
            return; // still starting: the window shows anyway
        // Wayland compositors raise a window only for a
        // request carrying a launcher's token; Qt takes it
        // from the environment at the next activation.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token);
        runningDialog->ShowMainWindow();
    });

    CKorvexDlg dlg(&companion, context, pages);
    dlg.SetShortcutPortalFactory(portalFactory);
    dlg.OnInitDialog();
    dlg.Restore(restoreAtStart);
    restoreAtStart = {};
    if (quitPosted)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    runningDialog = &dlg;
    if (closeRequested)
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
    SaveAppSettings(AppSettings(), folders.config, errorBox);
    companion.Unload();
    // The request has been met; a later run in this process starts afresh.
    closeRequested = false;
    delete canceller.data();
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
