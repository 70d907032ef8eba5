#include "app/KorvexApp.h"
#include "app/PageTable.h"
#include "base/Utils.h"
#include "platform/SessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <fontconfig/fontconfig.h>
#include <thread>

int main(int argc, char** argv)
{
    // Work the first window waits for that needs nothing of the window's
    // thread runs beside it: fontconfig reads its configuration and caches
    // (the first text measured needs them) while Qt connects to the display;
    // then, while the settings load and the first page's controls are made,
    // one thread reads Qt's font list and matches the fallback fonts of the
    // application's font (cached for every thread; the first dialog units
    // need them), and another connects the session bus (the first widget
    // given a text asks it for the accessibility service).
    kx::SkipFutileBusAutolaunch();
    std::thread fcInit([] { FcInit(); });
    QApplication app(argc, argv);
    fcInit.join();
    std::thread fonts([] {
        QFontDatabase::families();
        QFontMetricsF(QGuiApplication::font()).height();
    });
    std::thread bus([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Korvex"));
    QApplication::setDesktopFileName(QStringLiteral("korvex"));
    // The window hides to the tray; closing a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CKorvexApp::WatchTermination();
    CKorvexApp theApp(GetExeDir(), KorvexPages());
    const int code = theApp.Run();
    fonts.join();
    bus.join();
    return code;
}
