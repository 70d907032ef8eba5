#pragma once
// The program's one view of time; tests replace it.
#include <cstdint>
#include <ctime>

namespace kx {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t UtcSeconds() const = 0;     // since 1970-01-01 00:00:00 UTC
    virtual std::tm LocalTime() const = 0;           // local broken-down time now
    virtual std::uint64_t TickMs() const = 0;        // monotonic milliseconds
};

class SystemClock : public IClock {
public:
    std::int64_t UtcSeconds() const override;
    std::tm LocalTime() const override;
    std::uint64_t TickMs() const override;
};

// The shared real clock, the default of every object that takes an IClock.
IClock& SystemClockInstance();

} // namespace kx
