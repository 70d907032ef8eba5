// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timer 1 of the alarm clock page: one tick just after each wall-clock
// second starts. A single-shot precise timer is re-armed at every tick from
// the wall clock (MsUntilNextTick), so a late tick, a slow handler or a
// clock step does not add up: the next tick is aligned again.
#include <QTimer>

#include <cstdint>
#include <functional>

namespace kx {

class SecondTimer {
public:
    using UtcMs = std::function<std::int64_t()>;

    // onTick runs on the owner's thread at every tick; utcMs is the wall
    // clock the ticks are aligned to (the page's IClock).
    SecondTimer(std::function<void()> onTick, UtcMs utcMs);

    void Start();
    void Stop();
    bool IsActive() const { return timer.isActive(); }
    // The interval the timer was last armed with, in milliseconds.
    int ArmedMs() const { return armedMs; }

private:
    void Arm();

    QTimer timer;
    std::function<void()> onTick;
    UtcMs utcMs;
    int armedMs = 0;
};

} // namespace kx
