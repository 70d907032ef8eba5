// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Descriptors 0 to 2 closed when a program starts: the next files it opens
// would take their numbers, so a message to standard error would land in a
// settings file and a read of standard input would read whatever took 0
// (an event descriptor it then waits on for good). Call this first in
// main, before anything opens a descriptor. Header only: korvex and the
// engine's command-line driver share it without sharing a library.
#include <fcntl.h>
#include <unistd.h>

namespace kx {

// Opens /dev/null on each of descriptors 0 to 2 that is closed; returns a
// bit (1 << fd) for each that was, so a caller can refuse a closed input
// instead of reading /dev/null as if it were empty.
inline unsigned OpenClosedStandardStreams()
{
    unsigned closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0)
            continue;
        closed |= 1u << fd;
        // The lowest free number is fd itself, the ones below being open.
        const int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
    return closed;
}

} // namespace kx
