// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// libTqArith: the hashing engine behind the hash page. Qt-free.
#pragma once

#include "tqarith/HashEngine.h" // ARITH_PARAM, HASH_TABLE

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#define TQARITH_API __attribute__((visibility("default")))

// The progress line of a run. The run rewrites it while the caller reads
// it, so every access takes the lock.
class TQARITH_API CProgressText {
public:
    std::string Get() const;
    void Set(std::string text);
    void Clear();

private:
    mutable std::mutex m_;
    std::string text_;
};

// Computes one digest at a time on a thread of its own.
//
// Protocol (one controlling thread): GetParam, InitParam, fill the record,
// StartArithThread; then poll `state`. Once `state` reads 3 (an acquire
// load, which the default load is), `resultValid` and `result` are complete
// and stay unchanged until the next InitParam or StartArithThread. Destroying
// the engine during a run stops the run as StopArith does.
class TQARITH_API CHashInterface {
public:
    enum { StateIdle = 0, StateRunning = 1, StateEnded = 3 };
    // How long a stop waits for the run's thread.
    static constexpr int kStopWaitMs = 1000;

    CHashInterface();
    ~CHashInterface();
    CHashInterface(const CHashInterface&) = delete;
    CHashInterface& operator=(const CHashInterface&) = delete;

    // The row with this name, or null (also for null or empty names).
    static const HASH_TABLE* GetNameTable(const char* name);
    // The fifteen rows in the order the page lists them, then an end row
    // with no name and id 0.
    static const HASH_TABLE* NameTable();

    // The engine's own record; never null.
    ARITH_PARAM* GetParam();

    // Clears the record (file mode, no text, no file, no algorithm) and, when
    // no run is under way, the result and `state`. Returns 0, or -1 while a
    // run is under way (then only the record is cleared).
    int InitParam(ARITH_PARAM* param);

    // Copies the record (and the text and path it points to) and starts
    // the run. Returns false, changing nothing, while a run is under way;
    // also false, with the run ended and the reason in the progress line,
    // for a descriptor (type 2) that is not open.
    bool StartArithThread();

    // Waits for the run to end; true when it has (or none was started).
    // timeoutMs < 0 waits as long as it takes.
    bool WaitArith(int timeoutMs = -1);

    // Stops a run under way: every wait of the run (an open, a read from a
    // pipe or device, the hand-over between its threads) is woken, and its
    // thread is waited for up to timeoutMs. A thread still busy then (a
    // read the kernel does not interrupt, on a stalled disk) is let go: it
    // ends on its own and touches the engine no more. Either way the run
    // has ended when this returns: no digest, "Stopped" in the progress
    // line, `state` 3. Returns false only when a thread was let go.
    bool StopArith(int timeoutMs = kStopWaitMs);

    // The progress line; after a failed run, the reason.
    std::string GetProgress() const { return progress.Get(); }

    std::int32_t resultValid = 0; // not 0 when result holds the last run's digest
    char result[260] = {};        // lowercase hex digest
    std::atomic<int> state{StateIdle};
    CProgressText progress;

private:
    // What a run's thread shares with the engine; it outlives the engine
    // when the thread is let go.
    struct Run;
    static void RunThread(std::shared_ptr<Run> run);
    // The run's digest; false with the reason in error when there is none.
    static bool Compute(Run& run, std::string& digest, std::string& error);

    ARITH_PARAM param_{};
    std::shared_ptr<Run> run_; // the last run started
    std::thread thread_;
};
