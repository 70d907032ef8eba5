// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-play [--count N] [--latency] [--prepared] FILE
// Plays FILE through the media control (AutoStart, PlayCount N) until its
// last repetition has ended, then prints the clip's duration in seconds.
// --latency adds a second line: milliseconds from the open to the first
// sound at the audio sink; --prepared sets GStreamer up before the open, so
// the figure leaves that out. A file that cannot be played: its reason on
// standard error and exit 1; an error while playing: exit 2.
//
// korvex-play --opens N FILE
// Opens FILE N times in one control, as a long session of playing does, and
// prints the resident memory after 5 opens and after N ("rss_kb 5 ...").
//
// korvex-play --startup FILE
// The first sound right after start-up, as Korvex meets it when a sound is
// asked for at once (a media key, an alarm, OpenUri): the control comes
// from libkorvex_gst.so beside this program, the engine's set-up starts on a
// thread of its own as the event loop starts, and the open follows at once.
// Plays FILE to its end, then prints its duration. Timed from outside (the
// bench reads GStreamer's own log, as it does for gst-play-1.0).
//
// korvex-play --page-order [--no-prepare] FILE
// The first open of a session in the order the player page meets it: the
// control comes from libkorvex_gst.so beside this program, the engine is set
// up on a thread of its own a quarter second after the event loop starts
// (the window is up), and the user's first open comes a second after the
// start. Prints the milliseconds the first and the second open call took
// (clip ready and playing asked for). --no-prepare leaves the set-up out, as
// before the page did it.
#include "core/Module.h"
#include "media/ActiveMovie3.h"
#include "media/MediaLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: korvex-play [--count N] [--latency] [--prepared] FILE\n"
                         "       korvex-play --opens N FILE\n"
                         "       korvex-play --startup FILE\n"
                         "       korvex-play --page-order [--no-prepare] FILE\n");
    return 64;
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Lets the bus messages of the clip just opened reach this thread.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(t.elapsed()));
}

int ManyOpens(const std::string& file, int opens)
{
    kx::CActiveMovie3 player;
    player.SetAutoStart(true);
    for (int i = 1; i <= opens; ++i) {
        if (!player.SetFileName(file)) {
            std::fprintf(stderr, "korvex-play: %s\n", player.LastError().c_str());
            return 1;
        }
        Settle(30);
        if (i == 5 || i == opens)
            std::printf("rss_kb %d %ld\n", i, ResidentKb());
        std::fflush(stdout);
    }
    return 0;
}

int Startup(QCoreApplication& app, const std::string& file)
{
    const std::string folder = kx::ExecutableFolder();
    std::unique_ptr<kx::IMediaControl> player = kx::NewMediaControlIn(folder);
    player->SetAutoStart(true);
    kx::MediaPreparer preparer(folder);
    int rc = 0;
    QTimer poll;
    QTimer::singleShot(0, &app, [&] {
        preparer.Start();
        if (!player->SetFileName(file)) {
            std::fprintf(stderr, "korvex-play: %s\n", player->LastError().c_str());
            app.exit(1);
            return;
        }
        poll.start(100);
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (player->CurrentPosition() != 0.0)
            return;
        poll.stop();
        if (!player->LastError().empty()) {
            std::fprintf(stderr, "korvex-play: %s\n", player->LastError().c_str());
            rc = 2;
        } else {
            std::printf("%.3f\n", player->Duration());
        }
        app.exit(rc);
    });
    return app.exec();
}

int PageOrder(QCoreApplication& app, const std::string& file, bool prepare)
{
    const std::string folder = kx::ExecutableFolder();
    std::unique_ptr<kx::IMediaControl> player = kx::NewMediaControlIn(folder);
    player->SetAutoStart(true);
    kx::MediaPreparer preparer(folder);
    int rc = 0;
    if (prepare)
        QTimer::singleShot(250, &app, [&] { preparer.Start(); });
    QTimer::singleShot(1000, &app, [&] {
        for (const char* which : {"first", "second"}) {
            QElapsedTimer t;
            t.start();
            if (!player->SetFileName(file)) {
                std::fprintf(stderr, "korvex-play: %s\n", player->LastError().c_str());
                rc = 1;
                break;
            }
            std::printf("%s_open_ms %.1f\n", which, t.nsecsElapsed() / 1e6);
            Settle(200);
        }
        if (prepare)
            std::printf("prepared_in_time %d\n", preparer.Finished() ? 1 : 0);
        app.exit(rc);
    });
    app.exec();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 1, opens = 0;
    bool latency = false, prepared = false, pageOrder = false, noPrepare = false, startup = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000)
                return Usage();
            count = int(n);
        } else if (std::strcmp(argv[i], "--opens") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 5 || n > 100000)
                return Usage();
            opens = int(n);
        } else if (std::strcmp(argv[i], "--page-order") == 0) {
            pageOrder = true;
        } else if (std::strcmp(argv[i], "--startup") == 0) {
            startup = true;
        } else if (std::strcmp(argv[i], "--no-prepare") == 0) {
            noPrepare = true;
        } else if (std::strcmp(argv[i], "--latency") == 0) {
            latency = true;
        } else if (std::strcmp(argv[i], "--prepared") == 0) {
            prepared = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return Usage();
        } else if (file.empty()) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file.empty())
        return Usage();

    QCoreApplication app(argc, argv);
    if (opens > 0)
        return ManyOpens(file, opens);
    if (pageOrder)
        return PageOrder(app, file, !noPrepare);
    if (startup)
        return Startup(app, file);
    std::string why;
    if (prepared && !kx::CActiveMovie3::Prepare(&why)) {
        std::fprintf(stderr, "korvex-play: %s\n", why.c_str());
        return 1;
    }
    kx::CActiveMovie3 player;
    player.SetAutoStart(true);
    player.SetPlayCount(count);
    if (!player.SetFileName(file)) {
        std::fprintf(stderr, "korvex-play: %s\n", player.LastError().c_str());
        return 1;
    }
    int64_t latencyUs = -1;
    // The page polls once a second; a tenth is enough to end promptly
    // without costing the player anything.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (latencyUs < 0)
            latencyUs = player.StartLatencyUs();
        if (player.CurrentPosition() != 0.0)
            return;
        poll.stop();
        if (!player.LastError().empty()) {
            std::fprintf(stderr, "korvex-play: %s\n", player.LastError().c_str());
            app.exit(2);
            return;
        }
        std::printf("%.3f\n", player.Duration());
        if (latency)
            std::printf("latency_ms %.1f\n", latencyUs / 1000.0);
        app.exit(0);
    });
    poll.start(100);
    return app.exec();
}
