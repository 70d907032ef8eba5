// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CPU usage in whole percent over the interval since the previous call,
// from the first line of /proc/stat.
#include <cstdint>
#include <string>

class CCPUInf {
public:
    explicit CCPUInf(std::string statPath = "/proc/stat");
    virtual ~CCPUInf() = default;

    // 0 on the first call and on any failure; later calls average over the
    // interval since the previous successful call (+0.5, truncated).
    int GetCpuUsage();

    // The usage for the given counter differences (exposed for tests).
    static int UsageFromDeltas(double idleDelta, double totalDelta);

private:
    bool ReadCounters(std::uint64_t& idle, std::uint64_t& total) const;

    std::string statPath;
    std::uint64_t prevIdleTime = 0;
    std::uint64_t prevSystemTime = 0;  // total of all counters at the previous sample
    bool hasPrevious = false;
};
