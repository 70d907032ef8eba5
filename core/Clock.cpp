// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Clock.h"

#include <chrono>

namespace kx {

// Reads the standard clocks: both UTC methods use system_clock, which can jump when the machine's
// time is set, while TickMs uses steady_clock, whose epoch is unspecified, so only differences
// between two ticks mean anything.
std::int64_t SystemClock::UtcSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemClock::UtcMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t SystemClock::TickMs() const
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace kx
