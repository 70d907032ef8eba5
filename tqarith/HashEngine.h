// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as the program reaches it through dlopen: virtual calls only,
// so korvex need not link libTqArith.so. Qt-free.
#pragma once

#include <cstdint>
#include <string>

// What to hash, filled by the caller between InitParam and StartArithThread,
// which copies the text and the path: they need live only until it returns.
struct ARITH_PARAM {
    // 0 = the file fileName, 1 = textLength bytes at text, 2 = the open
    // descriptor fd, read from where it stands and left open
    std::int32_t type;
    std::int32_t textLength; // text mode only
    const char* text;        // text mode only; no terminator needed
    // File mode only: the zero-terminated path, as long as the system takes.
    const char* fileName;
    std::int32_t arithId; // id from HASH_TABLE
    std::int32_t fd;      // type 2 only
};

// One algorithm of the engine.
struct HASH_TABLE {
    const char* name;  // "sha256", as the page lists it
    const char* label; // the same name again
    std::int32_t id;
};

namespace tqarith {

// CHashInterface behind a table of virtual functions; the same protocol
// (see HashInterface.h), with the public fields read through calls.
class IHashEngine {
public:
    enum { StateIdle = 0, StateRunning = 1, StateEnded = 3 };
    // How long the page's Stop waits for the run's thread.
    static constexpr int kStopWaitMs = 1000;

    // Stops a run under way, as StopArith does.
    virtual ~IHashEngine() = default;

    // The rows in the order the page lists them, then an end row with no
    // name; the row with this name, or null.
    virtual const HASH_TABLE* NameTable() const = 0;
    virtual const HASH_TABLE* GetNameTable(const char* name) const = 0;

    virtual ARITH_PARAM* GetParam() = 0;
    virtual int InitParam(ARITH_PARAM* param) = 0;
    virtual bool StartArithThread() = 0;
    virtual bool StopArith(int timeoutMs) = 0;

    // An acquire load: once it reads StateEnded, the result is complete.
    virtual int State() const = 0;
    virtual bool ResultValid() const = 0;
    virtual std::string Result() const = 0;
    virtual std::string GetProgress() const = 0;
    virtual void ClearProgress() = 0;
};

// The one function the loader looks up in libTqArith.so: a new engine, or
// null when none could be made. The caller owns it and deletes it through
// IHashEngine.
constexpr char kHashEngineEntry[] = "tqarith_new_hash_engine";
using NewHashEngineFn = IHashEngine* (*)();

} // namespace tqarith
