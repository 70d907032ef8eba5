// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KorvexApp.h"
#include "app/PageTable.h"
#include "base/Utils.h"
#include "cleaner/FileCleaner.h"
#include "core/ProgramFolders.h"
#include "core/StandardStreams.h"
#include "platform/SessionBus.h"
#include "platform/ShortcutPortal.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <thread>

#ifndef KORVEX_VERSION
#define KORVEX_VERSION ""
#endif
#ifndef KORVEX_COPYRIGHT
#define KORVEX_COPYRIGHT ""
#endif

namespace {

const char kLicence[] = "Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later\n"
                        "version). Korvex comes with no warranty, as far as the law allows.\n";

// --help and --version are answered before Qt starts, so they work without
// a display; every other argument is Qt's. Returns true when one was.
bool AnsweredInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Korvex %s\n%s\n%s", KORVEX_VERSION, KORVEX_COPYRIGHT, kLicence);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: korvex [--help | --version]\n"
                        "An alarm clock, hash calculator, file cleaner and mini player behind one window\n"
                        "and a tray icon. Started while Korvex runs, it shows the running window and ends.\n"
                        "\n"
                        "  --help     print this help and end\n"
                        "  --version  print the version and the licence and end\n"
                        "\n"
                        "Qt's own options (-platform NAME, -display DISPLAY, ...) are taken too.\n"
                        "Settings: $XDG_CONFIG_HOME/korvex/ (~/.config/korvex/) when installed.\n"
                        "See korvex(1) and %s\n%s",
                        WebSiteAddress(), kLicence);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnsweredInfoOption(argc, argv))
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    // Before anything opens a file: no settings file may take the number
    // of a closed standard error and receive Qt's messages.
    kx::OpenClosedStandardStreams();
    // The cleaner's walk holds a descriptor per folder level: a deep tree
    // must not run out of them at the default soft limit.
    RaiseOpenFileLimit();
    // Work the first window waits for that needs nothing of the window's
    // thread runs beside it: fontconfig reads its configuration and caches
    // (the first text measured needs them) while Qt connects to the display;
    // then, while the settings load and the first page's controls are made,
    // one thread reads Qt's font list and matches the fallback fonts of the
    // application's font (cached for every thread; the first dialog units
    // need them), and another connects the session bus (the first widget
    // given a text asks it for the accessibility service).
    kx::SkipFutileBusAutolaunch();
    // The launcher's token, should this start only ask a running Korvex to
    // show itself: read before Qt may consume it.
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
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
    CKorvexApp theApp(kx::RunningFolders(), KorvexPages(), []() -> std::unique_ptr<kx::ShortcutPortal> {
        if (!kx::SessionBusConfigured())
            return nullptr;
        return std::make_unique<kx::ShortcutPortal>(QDBusConnection::sessionBus());
    });
    theApp.SetActivationToken(activationToken);
    theApp.SetRestartState(RestartState::Take());
    const int code = theApp.Run();
    fonts.join();
    bus.join();
    return code;
}
