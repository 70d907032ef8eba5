// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysmon/CpuInf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CCPUInf::CCPUInf(std::string path) : statPath(std::move(path)) {}

bool CCPUInf::ReadCounters(std::uint64_t& idle, std::uint64_t& total) const
{
    // Read only the first line, without stdio allocations: this runs every 900 ms.
    int fd = ::open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[512];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    if (std::strncmp(buf, "cpu ", 4) != 0)
        return false;
    unsigned long long v[8] = {};
    // user nice system idle iowait irq softirq steal; guest time is already in user and nice.
    int got = std::sscanf(buf + 4, "%llu %llu %llu %llu %llu %llu %llu %llu",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    if (got < 4)
        return false;
    total = 0;
    for (int i = 0; i < got; ++i)
        total += v[i];
    idle = v[3] + (got > 4 ? v[4] : 0);
    return true;
}

int CCPUInf::UsageFromDeltas(double idleDelta, double totalDelta)
{
    if (!(totalDelta > 0))
        return 0;
    double usage = 100.0 - (idleDelta / totalDelta) * 100.0 + 0.5;
    if (!std::isfinite(usage) || usage > 1e6 || usage < -1e6)
        return 0;
    return int(usage);  // truncation toward zero
}

int CCPUInf::GetCpuUsage()
{
    std::uint64_t idle = 0, total = 0;
    if (!ReadCounters(idle, total))
        return 0;
    int result = 0;
    if (hasPrevious)
        result = UsageFromDeltas(double(idle) - double(prevIdleTime), double(total) - double(prevSystemTime));
    prevIdleTime = idle;
    prevSystemTime = total;
    hasPrevious = true;
    return result;
}
