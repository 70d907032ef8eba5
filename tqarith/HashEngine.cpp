// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// libTqArith's entry for programs that open it with dlopen: CHashInterface
// behind IHashEngine. The adapter's symbols stay hidden; only the entry is
// added to what the library exports.
#include "tqarith/HashEngine.h"
#include "tqarith/HashInterface.h"

#include <new>
#include <type_traits>

namespace {

class CHashEngine final : public tqarith::IHashEngine {
public:
    const HASH_TABLE* NameTable() const override { return CHashInterface::NameTable(); }
    const HASH_TABLE* GetNameTable(const char* name) const override { return CHashInterface::GetNameTable(name); }
    ARITH_PARAM* GetParam() override { return engine.GetParam(); }
    int InitParam(ARITH_PARAM* param) override { return engine.InitParam(param); }
    bool StartArithThread() override { return engine.StartArithThread(); }
    bool StopArith(int timeoutMs) override { return engine.StopArith(timeoutMs); }
    int State() const override { return engine.state.load(); }
    bool ResultValid() const override { return engine.resultValid != 0; }
    std::string Result() const override { return engine.result; }
    std::string GetProgress() const override { return engine.GetProgress(); }
    void ClearProgress() override { engine.progress.Clear(); }

private:
    CHashInterface engine;
};

// Both sides must agree on the numbers the page compares State() with.
static_assert(int(tqarith::IHashEngine::StateIdle) == int(CHashInterface::StateIdle));
static_assert(int(tqarith::IHashEngine::StateRunning) == int(CHashInterface::StateRunning));
static_assert(int(tqarith::IHashEngine::StateEnded) == int(CHashInterface::StateEnded));
static_assert(tqarith::IHashEngine::kStopWaitMs == CHashInterface::kStopWaitMs);

} // namespace

extern "C" TQARITH_API tqarith::IHashEngine* tqarith_new_hash_engine()
{
    // No exception may cross into a caller that only expects null.
    try {
        return new CHashEngine();
    } catch (...) {
        return nullptr;
    }
}

// The loader calls the entry through this type, by this name.
static_assert(std::is_same_v<decltype(&tqarith_new_hash_engine), tqarith::NewHashEngineFn>);
