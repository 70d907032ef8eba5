// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm clock page's cost and timing for bench/clock_bench.sh: a page
// with ten cities and fifteen alarms runs for a while shown, then hidden;
// prints its CPU use in each phase and how late after each wall-clock
// second's start its tick ran.
//   korvex-clock-bench [SECONDS_PER_PHASE]   (default 60)
// Nothing rings (no alarm falls due) and nothing is powered off (a refusing
// stand-in takes any power-off request).
#include "clock/PageTime.h"
#include "core/ProgramFolders.h"
#include "clock/SecondTimer.h"
#include "config/XmlErrorReporter.h"
#include "core/Clock.h"
#include "core/PowerOff.h"
#include "media/MediaLoader.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The system clock, noting when each tick first reads it: the page reads the
// clock first thing in every tick, so the first reading after a quiet spell
// is the tick's start.
class TickNotingClock : public kx::IClock {
public:
    std::int64_t UtcSeconds() const override
    {
        const std::int64_t ms = real.UtcMs();
        if (ms - lastMs > 500)
            starts.push_back(ms);
        lastMs = ms;
        return ms / 1000;
    }
    std::int64_t UtcMs() const override { return real.UtcMs(); }
    std::uint64_t TickMs() const override { return real.TickMs(); }

    mutable std::vector<std::int64_t> starts;

private:
    kx::SystemClock real;
    mutable std::int64_t lastMs = 0;
};

struct NoPowerOff : kx::IPowerOff {
    bool PowerOff(std::string* reason) override
    {
        if (reason)
            *reason = "not in a benchmark";
        return false;
    }
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QByteArray TimerXml()
{
    // Alarms at 03:0n:00 on no weekday: every tick checks all fifteen, none rings.
    QByteArray keys = "<city_num>10</city_num>";
    const int cities[10] = {131, 2, 112, 57, 37, 105, 137, 141, 143, 47};
    for (int i = 0; i < 10; ++i)
        keys += QByteArray("<city") + QByteArray::number(i + 1).rightJustified(2, '0') + ">" +
                QByteArray::number(cities[i]) + "</city" + QByteArray::number(i + 1).rightJustified(2, '0') + ">";
    keys += "<alarm_num>15</alarm_num>";
    for (int i = 1; i <= 15; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(2, '0');
        auto key = [&](const char* name, const QByteArray& value) {
            keys += "<alarm" + n + "." + name + ">" + value + "</alarm" + n + "." + name + ">";
        };
        key("check", "1");
        key("time", QByteArray::number(3 * 3600 + i * 60));
        key("mode", "0");
        key("sound_type", "0");
        key("sound", "/nonexistent/alarm.wav");
    }
    return "<?xml version=\"1.0\" ?><xmlRoot><TIMER>" + keys + "</TIMER></xmlRoot>";
}

struct Phase {
    double cpuPercent = 0;
    std::vector<int> lateMs;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;

    QTemporaryDir dir;
    QFile file(dir.filePath("timer.xml"));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(TimerXml()) < 0) {
        std::fprintf(stderr, "korvex-clock-bench: cannot write timer.xml in a temporary folder\n");
        return 1;
    }
    file.close();

    TickNotingClock clock;
    NoPowerOff powerOff;
    QWidget window;
    kx::AppContext context;
    context.configDir = dir.path().toStdString();
    context.clock = &clock;
    context.powerOff = &powerOff;
    context.media = [dir = kx::RunningFolders().modules] { return kx::NewMediaControlIn(dir); };
    StderrXmlErrors xmlErrors;
    context.settingsErrors = &xmlErrors;
    kx::DesktopMessageBox messageBox;
    kx::DesktopFileDialog fileDialog;
    kx::DesktopUrlOpener urlOpener;
    kx::ShowingModalRunner modalRunner;
    context.ui.messageBox = &messageBox;
    context.ui.fileDialog = &fileDialog;
    context.ui.urlOpener = &urlOpener;
    context.ui.modal = &modalRunner;
    context.ui.helpFolder = kx::RunningFolders().help;
    auto* page = new CPageTime(context, &window);
    page->Create();
    window.resize(page->size());
    window.show();

    Phase phases[2];
    int current = 0;
    double cpu0 = 0, wall0 = 0;
    size_t firstTick = 0;
    auto begin = [&] {
        firstTick = clock.starts.size();
        cpu0 = CpuSeconds();
        wall0 = WallSeconds();
    };
    auto end = [&] {
        Phase& p = phases[current];
        p.cpuPercent = (CpuSeconds() - cpu0) / (WallSeconds() - wall0) * 100.0;
        for (size_t i = firstTick; i < clock.starts.size(); ++i)
            p.lateMs.push_back(int(clock.starts[i] % 1000));
    };

    // A few seconds to settle, then shown, then hidden.
    QTimer::singleShot(3000, &app, begin);
    QTimer::singleShot(3000 + seconds * 1000, &app, [&] {
        end();
        current = 1;
        window.hide();
        begin();
    });
    QTimer::singleShot(3000 + 2 * seconds * 1000, &app, [&] {
        end();
        app.quit();
    });
    app.exec();
    if (page->Cities().Count() != 10 || page->Scheduler().Count() != 15) {
        std::fprintf(stderr, "korvex-clock-bench: the page did not load its cities and alarms\n");
        return 1;
    }

    const char* names[2] = {"shown", "hidden"};
    std::printf("%-8s %8s %6s %10s %8s %10s\n", "phase", "CPU %", "ticks", "median ms", "max ms", "> 200 ms");
    for (int i = 0; i < 2; ++i) {
        std::vector<int> late = phases[i].lateMs;
        std::sort(late.begin(), late.end());
        const int median = late.empty() ? -1 : late[late.size() / 2];
        const int worst = late.empty() ? -1 : late.back();
        const long over = std::count_if(late.begin(), late.end(), [](int ms) { return ms > 200; });
        std::printf("%-8s %8.3f %6zu %10d %8d %10ld\n", names[i], phases[i].cpuPercent, late.size(), median, worst,
                    over);
    }
    return 0;
}
