// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "hash/HashEngineLoader.h"

#include "core/Module.h"
#include "core/ProgramFolders.h"

namespace kx {

namespace {

// Looks up the hash module's factory function through ModuleEntry, then calls it to build an
// engine that the caller owns.
const char kUnavailable[] = "Hashing is unavailable: ";

} // namespace

tqarith::NewHashEngineFn LoadHashModule(const std::string& folder, std::string& why)
{
    // Nothing checks this cast: the entry's real signature must match NewHashEngineFn, or calling
    // it is undefined behaviour.
    return reinterpret_cast<tqarith::NewHashEngineFn>(
        ModuleEntry(folder, kHashModuleFile, tqarith::kHashEngineEntry, kUnavailable, why));
}

std::unique_ptr<tqarith::IHashEngine> NewHashEngineIn(const std::string& folder, std::string& why)
{
    const tqarith::NewHashEngineFn make = LoadHashModule(folder, why);
    if (!make)
        return nullptr;
    std::unique_ptr<tqarith::IHashEngine> engine(make());
    // The lookup succeeded but the factory returned null, so the reason has to be written here.
    if (!engine)
        why = std::string(kUnavailable) + folder + "/" + kHashModuleFile + " made no engine";
    return engine;
}

} // namespace kx
