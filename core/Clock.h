// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one view of time; tests replace it.
#include <cstdint>

namespace kx {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t UtcSeconds() const = 0; // since 1970-01-01 00:00:00 UTC
    virtual std::int64_t UtcMs() const = 0;      // the same in milliseconds
    virtual std::uint64_t TickMs() const = 0;    // monotonic milliseconds
};

class SystemClock : public IClock {
public:
    std::int64_t UtcSeconds() const override;
    std::int64_t UtcMs() const override;
    std::uint64_t TickMs() const override;
};

} // namespace kx
