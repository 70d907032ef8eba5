#include "clock/ShutdownTimer.h"

#include "clock/ClockTime.h"
#include "core/Clock.h"
#include "core/PowerOff.h"

#include <algorithm>

namespace kx {

const char* const kPowerOffNowText = "Power off now";
const char* const kCancelText = "Cancel";

ShutdownTimer::ShutdownTimer(const IClock& clock, IPowerOff& powerOff)
    : clock(clock), powerOff(powerOff)
{
}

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
    handledDay = TargetDay(clock.UtcSeconds());
}

std::string ShutdownTimer::ShutdownLine() const
{
    const std::tm t = LocalTm(std::int64_t(time));
    return "[SHUT DOWN TIME] " + TimeText(t) + "    ["
        + (enable ? "ENABLE  SHUTDOWN" : "DISABLE SHUTDOWN") + "]";
}

ShutdownTimer::Event ShutdownTimer::CheckShutdown()
{
    const std::int64_t now = clock.UtcSeconds();
    const std::int64_t step = now - lastCheck;
    const bool continuous = checked && step < kCatchUpSeconds && step > -kCatchUpSeconds;
    checked = true;
    lastCheck = now;

    if (!continuous) {
        // First check, or the computer slept: a time that passed meanwhile
        // waits for the next day, and a warning nobody saw ends unanswered.
        handledDay = std::max(handledDay, TargetDay(now));
        warning = false;
        return Event::None;
    }
    if (warning) {
        if (now < warningEnd)
            return Event::None;
        return ShutdownSystem() ? Event::PoweredOff : Event::PowerOffFailed;
    }
    if (!enable)
        return Event::None;
    const std::int64_t day = TargetDay(now);
    if (day <= handledDay)
        return Event::None;
    handledDay = day;
    warning = true;
    warningEnd = now + kWarningSeconds;
    return Event::WarningStarted;
}

int ShutdownTimer::WarningSecondsLeft() const
{
    if (!warning)
        return 0;
    return int(std::max<std::int64_t>(0, warningEnd - clock.UtcSeconds()));
}

std::string ShutdownTimer::WarningText() const
{
    const int left = WarningSecondsLeft();
    return "The computer will power off in " + std::to_string(left)
        + (left == 1 ? " second." : " seconds.");
}

bool ShutdownTimer::ShutdownSystem()
{
    warning = false;
    std::string reason;
    const bool ok = powerOff.PowerOff(&reason);
    if (ok)
        lastError.clear();
    else
        lastError = reason.empty() ? std::string("The power-off was refused.") : reason;
    return ok;
}

void ShutdownTimer::CancelWarning()
{
    warning = false;
}

} // namespace kx
