// korvex-play [--count N] [--latency] [--prepared] FILE
// Plays FILE through the media control (AutoStart, PlayCount N) until its
// last repetition has ended, then prints the clip's duration in seconds.
// --latency adds a second line: milliseconds from the open to the first
// sound at the audio sink; --prepared sets GStreamer up before the open, as
// Korvex does after start-up, so the figure leaves that out. A file that cannot be played: its reason on
// standard error and exit 1; an error while playing: exit 2.
#include "media/ActiveMovie3.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: korvex-play [--count N] [--latency] [--prepared] FILE\n");
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 1;
    bool latency = false, prepared = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000)
                return Usage();
            count = int(n);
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
