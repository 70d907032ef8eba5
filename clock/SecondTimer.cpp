// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/SecondTimer.h"

#include "clock/AlarmScheduler.h"

#include <chrono>

namespace kx {

SecondTimer::SecondTimer(std::function<void()> onTick, UtcMs utcMs) : onTick(std::move(onTick)), utcMs(std::move(utcMs))
{
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early or late, which can land the
    // tick before the second it is meant for.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
        // Re-armed before the handler runs, so its duration does not delay
        // the next tick.
        Arm();
        if (this->onTick)
            this->onTick();
    });
}

void SecondTimer::Start()
{
    Arm();
}

void SecondTimer::Stop()
{
    timer.stop();
}

void SecondTimer::Arm()
{
    armedMs = MsUntilNextTick(utcMs());
    timer.start(armedMs);
}

} // namespace kx
