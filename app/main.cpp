#include "app/KorvexApp.h"
#include "app/Utils.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <thread>

int main(int argc, char** argv)
{
    // Work the first window waits for that needs nothing of the window's
    // thread runs beside it: fontconfig reads its configuration and caches
    // (the first text measured needs them) while Qt connects to the display;
    // then the session bus is connected (the first widget given a text asks
    // it for the accessibility service) and Qt's font list is read while the
    // settings load and the window is built.
    std::thread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    fonts.join();
    std::thread warmUp([] {
        QDBusConnection::sessionBus();
        QFontDatabase::families();
    });
    QApplication::setApplicationName(QStringLiteral("Korvex"));
    QApplication::setDesktopFileName(QStringLiteral("korvex"));
    // The window hides to the tray; closing a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CKorvexApp::WatchTermination();
    CKorvexApp theApp(GetExeDir(), CreateKorvexPage);
    const int code = theApp.Run();
    warmUp.join();
    return code;
}
