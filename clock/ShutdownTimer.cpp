// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/ShutdownTimer.h"

#include "clock/ClockTime.h"
#include "core/Clock.h"
#include "core/PowerOff.h"

#include <algorithm>

namespace kx {

const char* const kPowerOffNowText = "Power off now";
const char* const kCancelText = "Cancel";

ShutdownTimer::ShutdownTimer(const IClock& clock, IPowerOff& powerOff) : clock(clock), powerOff(powerOff) {}

std::int64_t ShutdownTimer::TargetDay(std::int64_t utc) const
{
    const std::tm now = LocalTm(utc);
    const int set = SecondsOfDay(LocalTm(std::int64_t(time)));
    const std::int64_t today = DayNumber(now);
    return SecondsOfDay(now) >= set ? today : today - 1;
}

void ShutdownTimer::SetSetting(std::int32_t shutEnable, std::int32_t shutTime)
{
    enable = shutEnable;
    time = shutTime;
    warning = false;
    note.clear();
    handled.Reset(TargetDay(clock.UtcSeconds()));
}

std::string ShutdownTimer::ShutdownLine() const
{
    const std::tm t = LocalTm(std::int64_t(time));
    std::string line =
        "[SHUT DOWN TIME] " + TimeText(t) + "    [" + (enable ? "ENABLE  SHUTDOWN" : "DISABLE SHUTDOWN") + "]";
    if (!note.empty())
        line += "    " + note;
    return line;
}

ShutdownTimer::Event ShutdownTimer::CheckShutdown()
{
    const std::int64_t now = clock.UtcSeconds();
    const std::int64_t step = now - lastCheck;
    const bool continuous = checked && step < kCatchUpSeconds && step > -kCatchUpSeconds;
    const bool firstCheck = !checked;
    const std::int64_t previous = lastCheck;
    checked = true;
    lastCheck = now;

    if (!continuous) {
        // First check, a sleep or a jump of the clock: a time that passed
        // meanwhile waits for the next day. A date already dealt with stays
        // so when the clock went back over it.
        const std::int64_t today = TargetDay(now);
        const bool jumpedOver =
            !firstCheck && step > 0 && enable && !warning && !handled.Has(today) && TargetDay(previous) < today;
        handled.SetFloor(today);
        if (jumpedOver) {
            note = "Not powered off on " + DateText(LocalTm(now)) +
                   ": the time passed while the computer slept or the clock jumped";
            return Event::Skipped;
        }
    }
    if (warning) {
        // Counted on the monotonic clock, so the wall clock's steps do not
        // touch it and a suspend pauses it.
        if (WarningSecondsLeft() > 0)
            return Event::None;
        return ShutdownSystem() ? Event::PoweredOff : Event::PowerOffFailed;
    }
    if (!enable)
        return Event::None;
    const std::int64_t day = TargetDay(now);
    if (handled.Has(day))
        return Event::None;
    handled.Add(day);
    warning = true;
    note.clear();
    warningEndMs = clock.TickMs() + std::uint64_t(kWarningSeconds) * 1000;
    return Event::WarningStarted;
}

int ShutdownTimer::WarningSecondsLeft() const
{
    if (!warning)
        return 0;
    // Rounded to the nearest second: the ticks come once a second, give or
    // take a few milliseconds, and the 60th must end it.
    const std::int64_t leftMs = std::int64_t(warningEndMs - clock.TickMs());
    if (leftMs < 500)
        return 0;
    return int((leftMs + 500) / 1000);
}

std::string ShutdownTimer::WarningText() const
{
    const int left = WarningSecondsLeft();
    return "The computer will power off in " + std::to_string(left) + (left == 1 ? " second." : " seconds.");
}

bool ShutdownTimer::ShutdownSystem()
{
    warning = false;
    std::string reason;
    if (powerOff.PowerOff(&reason)) {
        lastError.clear();
        return true;
    }
    Failed(reason);
    return false;
}

void ShutdownTimer::CancelWarning()
{
    warning = false;
}

void ShutdownTimer::PowerOffRefused(const std::string& reason)
{
    Failed(reason);
}

void ShutdownTimer::Failed(const std::string& reason)
{
    lastError = reason.empty() ? std::string("The power-off was refused.") : reason;
    note = "Not powered off at " + TimeText(LocalTm(clock.UtcSeconds())) + ": " + lastError;
}

} // namespace kx
