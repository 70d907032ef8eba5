// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded waits for steps that might hang: a hang ends the test program
// with a failure instead of hanging it. Threads, not a forked child, so
// the sanitizers can follow.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

// Fails the whole test program if the scope it guards has not ended
// within limitMs.
class HangGuard {
public:
    HangGuard(int limitMs, const char* what)
        : thread_([this, limitMs, what] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done_; })) {
                  std::fprintf(stderr, "FAIL!  : %s did not end within %d ms\n", what, limitMs);
                  std::fflush(stderr);
                  _exit(1);
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Runs step under a HangGuard; its verdict.
inline bool RunBounded(const std::function<bool()>& step, int limitMs, const char* what)
{
    HangGuard guard(limitMs, what);
    return step();
}
