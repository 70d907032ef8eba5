// One hashing run over a file or a byte range (internal to TqArith).
#pragma once

#include "tqarith/Digest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tqarith {

struct ReadOptions {
    std::size_t blockSize = std::size_t(1) << 20;
    int buffers = 4;
    // Read on a thread of its own while the caller's thread hashes.
    bool overlap = true;
};

// Called on the hashing thread, at the start, about every 100 ms and at the
// end. total is 0 when the size is not known in advance (a pipe).
using ProgressFn =
    std::function<void(std::uint64_t done, std::uint64_t total, double seconds)>;

// Feeds the whole file to digest. On failure returns false and sets error
// to a sentence for the user ("Cannot read /x/y: Permission denied").
// Memory stays at buffers * blockSize whatever the file's size. stop is
// polled between blocks; a stopped run returns false.
bool HashFile(const std::string& path, Digest& digest, const ReadOptions& options,
              const std::atomic<bool>& stop, const ProgressFn& progress, std::string* error);

// Three significant digits: "1.20 GiB", "12.5 MiB", "512 KiB", "17 bytes".
std::string FormatSize(std::uint64_t bytes);

// "41% (1.20 GiB of 2.90 GiB), 983 MiB/s"; without a total "1.20 GiB, 983 MiB/s".
std::string FormatProgress(std::uint64_t done, std::uint64_t total, double seconds);

} // namespace tqarith
