// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the clock tests inject: a clock that moves only when told, a
// power-off recorder, and a scoped local time zone.
#include "clock/ClockTime.h"
#include "core/Clock.h"
#include "core/PowerOff.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Setting `now` moves the wall clock and the monotonic clock alike (time
// passing); Jump moves the wall clock alone (set by hand, a time sync, or a
// suspend, which CLOCK_MONOTONIC does not count either).
struct FakeClock : kx::IClock {
    std::int64_t now = 0;       // the wall clock, UTC seconds
    std::int64_t monoShift = 0; // the monotonic clock is now + monoShift
    std::int64_t UtcSeconds() const override { return now; }
    std::int64_t UtcMs() const override { return now * 1000; }
    std::uint64_t TickMs() const override { return std::uint64_t(now + monoShift) * 1000; }
    void Jump(std::int64_t seconds)
    {
        now += seconds;
        monoShift -= seconds;
    }
    std::int64_t Mono() const { return now + monoShift; }
};

// Records every request; never powers anything off.
struct PowerOffRecorder : kx::IPowerOff {
    int calls = 0;
    bool accept = true;
    std::string refusal;
    bool PowerOff(std::string* reason) override
    {
        ++calls;
        if (!accept && reason)
            *reason = refusal;
        return accept;
    }
};

// Sets TZ for the life of the object.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> previous;
};

// "YYYY-MM-DD hh:mm:ss" read as UTC, or as local time under the current TZ.
inline std::tm ParseStamp(const char* stamp)
{
    std::tm t{};
    std::sscanf(stamp, "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    return t;
}
inline std::int64_t Utc(const char* stamp)
{
    std::tm t = ParseStamp(stamp);
    return std::int64_t(timegm(&t));
}
inline std::int64_t Local(const char* stamp)
{
    std::tm t = ParseStamp(stamp);
    return std::int64_t(std::mktime(&t));
}
