// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily power-off: its setting, the shut-down line, the rule that makes
// it due, the warning's countdown and the request itself.
//
// The rule: checked each second; the power-off falls due when the local time
// of day passes the set time (compared as a whole) between two checks less
// than a minute apart, at most once per local date, whatever the wall clock
// does (set back over a date already dealt with, it is not due again). A
// start, a change of the setting or a gap of a minute or more (the computer
// slept, the clock jumped) counts that day's time as past when it is past,
// so it waits for the next day; a time jumped over while running is told in
// the shut-down line. When due, a warning counts down kWarningSeconds on the
// monotonic clock (IClock::TickMs, which stands still while the computer is
// suspended): a step of the wall clock neither shortens nor ends it, and
// after a suspend the seconds left are still shown and can be cancelled. Its
// end or "Power off now" asks the IPowerOff once; "Cancel" skips that day. A
// power-off that falls due and does not happen other than by Cancel is told:
// LastError() and a note in the shut-down line.
//
// Page contract (CPageTime, CDlgTimerSet):
// - At start SetSetting(shutEnable, shutTime) from timer.xml; edit IDC_SHUTDOWN_LINE shows
//   ShutdownLine() from the next tick of timer 1, and again after each event.
// - Each tick of timer 1 (the page's precise one-second timer) runs
//   CheckShutdown(): WarningStarted -> show the warning window on top (tray or
//   not) with kPowerOffNowText and kCancelText, updated each tick from
//   WarningText(); the window closes whenever WarningShown() is false; on
//   PowerOffFailed tell the user LastError() (a box, and a notice when the
//   window is away).
// - An answer that comes later (the request was only sent) and refuses goes
//   to PowerOffRefused(reason), then is told the same way.
// - The warning's buttons call ShutdownSystem() or CancelWarning().
// - OnShutdownSetting: CDlgTimerSet opens with enable = ShutEnable() and the
//   picker at PickerValue(ShutTime()); on OK SetSetting(enable,
//   ShutTimeFromPicker(value)), then timer.xml is written.
#include "clock/ClockTime.h"

#include <cstdint>
#include <string>

namespace kx {

class IClock;
class IPowerOff;

extern const char* const kPowerOffNowText; // "Power off now"
extern const char* const kCancelText;      // "Cancel"

// The picker shows shutTime widened with its sign; OK keeps its low 32 bits.
inline std::int64_t PickerValue(std::int32_t shutTime)
{
    return shutTime;
}
inline std::int32_t ShutTimeFromPicker(std::int64_t value)
{
    return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

class ShutdownTimer {
public:
    static constexpr int kWarningSeconds = 60;
    static constexpr int kCatchUpSeconds = 60;

    enum class Event {
        None,
        WarningStarted, // due: show the warning
        PoweredOff,     // the request was accepted; the warning is over
        PowerOffFailed, // refused or not sent: LastError() says why; the warning is over
        Skipped,        // the set time passed in a jump of the clock or a sleep: not due that day
    };

    // Keeps references to both; they must outlive the timer.
    ShutdownTimer(const IClock& clock, IPowerOff& powerOff);

    // The setting as read or as the dialog's OK leaves it. Closes a warning;
    // a time already past today waits for tomorrow.
    void SetSetting(std::int32_t shutEnable, std::int32_t shutTime);
    std::int32_t ShutEnable() const { return enable; }
    std::int32_t ShutTime() const { return time; }

    // "[SHUT DOWN TIME] hh:mm:ss    [ENABLE  SHUTDOWN]" or "... [DISABLE SHUTDOWN]",
    // the local time of day of ShutTime(), then NotDoneNote() when there is one.
    std::string ShutdownLine() const;
    // Why the last power-off due did not happen ("Not powered off at
    // hh:mm:ss: reason"), until the next one falls due or the setting
    // changes; empty when nothing is to be told.
    const std::string& NotDoneNote() const { return note; }

    // The check of each second.
    Event CheckShutdown();

    bool WarningShown() const { return warning; }
    int WarningSecondsLeft() const;  // 0 when no warning is shown
    std::string WarningText() const; // "The computer will power off in N seconds."

    // "Power off now", or the countdown's end: closes the warning and asks
    // for the power-off. False with LastError() when it was refused.
    bool ShutdownSystem();
    // "Cancel": closes the warning; no power-off before the next day's time.
    void CancelWarning();
    // A request sent earlier was refused after all (logind's late answer).
    void PowerOffRefused(const std::string& reason);

    const std::string& LastError() const { return lastError; }

private:
    // Local date number of the last passing of the set time at utc.
    std::int64_t TargetDay(std::int64_t utc) const;
    void Failed(const std::string& reason);

    const IClock& clock;
    IPowerOff& powerOff;
    std::int32_t enable = 0;
    std::int32_t time = 0;
    bool warning = false;
    std::uint64_t warningEndMs = 0; // IClock::TickMs() at which the countdown ends
    HandledDates handled;           // local dates whose time was acted on or passed
    bool checked = false;
    std::int64_t lastCheck = 0;
    std::string lastError;
    std::string note;
};

} // namespace kx
