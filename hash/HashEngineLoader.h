// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hashing engine lives in libTqArith.so in the module folder, which
// korvex does not link: the hash page opens it when it is first built, once
// per process, and it stays loaded. A start that never shows the page never
// loads Crypto++.
#include "tqarith/HashEngine.h"

#include <memory>
#include <string>

namespace kx {

constexpr char kHashModuleFile[] = "libTqArith.so";

// A new engine from the module in folder (the program's module folder, or a
// test's own), or null with the reason in why (naming the file looked for,
// or in the loader's words).
std::unique_ptr<tqarith::IHashEngine> NewHashEngineIn(const std::string& folder, std::string& why);

// Loads the module in folder now (or finds it loaded already). Null with the
// reason in why when it cannot be used; the answer for a folder never changes.
tqarith::NewHashEngineFn LoadHashModule(const std::string& folder, std::string& why);

} // namespace kx
