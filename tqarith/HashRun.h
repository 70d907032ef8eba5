// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One hashing run over a file or a byte range (internal to TqArith).
#pragma once

#include "tqarith/Digest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tqarith {

// A stop request that reaches a run wherever it waits: the flag is seen
// between blocks, the wake descriptor ends a poll() on a pipe or device,
// and the waker lets a run wake the condition variables it sleeps on.
// Any thread may call Request; the run's threads read the rest.
class StopToken {
public:
    StopToken();
    ~StopToken();
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    void Request();
    bool Requested() const { return flag_.load(std::memory_order_acquire); }
    // Becomes readable once Request has been called; -1 when no eventfd
    // could be made (a run then wakes only between reads).
    int WakeFd() const { return wakeFd_; }
    // Called by Request (and at once when already requested). Cleared with
    // an empty function before what it touches goes away.
    void SetWaker(std::function<void()> waker) const;

private:
    std::atomic<bool> flag_{false};
    int wakeFd_ = -1;
    mutable std::mutex m_;
    mutable std::function<void()> waker_;
};

struct ReadOptions {
    std::size_t blockSize = std::size_t(1) << 20;
    int buffers = 4;
    // Read on a thread of its own while the caller's thread hashes.
    bool overlap = true;
    // A run with no data for this long reports that it waits.
    int waitReportMs = 300;
};

// Called on the hashing thread, at the start, about every 100 ms and at the
// end. total is 0 when the size is not known in advance (a pipe). waiting
// is true while a pipe, socket or device has no data for the run.
using ProgressFn =
    std::function<void(std::uint64_t done, std::uint64_t total, double seconds, bool waiting)>;

// Feeds the whole file to digest. On failure returns false and sets error
// to a sentence for the user ("Cannot read /x/y: Permission denied").
// Memory stays at buffers * blockSize whatever the file's size. The file is
// opened without blocking (a FIFO with no writer) and every wait for data
// ends when stop is requested; a stopped run returns false with "Stopped".
bool HashFile(const std::string& path, Digest& digest, const ReadOptions& options,
              const StopToken& stop, const ProgressFn& progress, std::string* error);

// The same for an open descriptor, read from where it stands and left open
// (standard input as it was handed over: partly read, a pipe, a socket).
// name goes into error messages.
bool HashDescriptor(int fd, const std::string& name, Digest& digest, const ReadOptions& options,
                    const StopToken& stop, const ProgressFn& progress, std::string* error);

// Three significant digits: "1.20 GiB", "12.5 MiB", "512 KiB", "17 bytes".
std::string FormatSize(std::uint64_t bytes);

// "41% (1.20 GiB of 2.90 GiB), 983 MiB/s"; without a total "1.20 GiB, 983 MiB/s".
std::string FormatProgress(std::uint64_t done, std::uint64_t total, double seconds);

} // namespace tqarith
