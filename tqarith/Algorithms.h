// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's fifteen algorithms: the one list of their names, ids and
// digest lengths. Header only, so the hash page can read it without linking
// libTqArith.so, which korvex opens only when the page is first built.
#pragma once

#include <cstddef>
#include <string_view>

namespace tqarith {

// Ids are those of the engine's name table; they never change.
enum class Algo : int {
    Crc32 = 1,
    Sha1 = 3,
    Sha224 = 4,
    Sha256 = 5,
    Sha384 = 6,
    Sha512 = 7,
    Md2 = 8,
    Md4 = 9,
    Md5 = 10,
    Rmd128 = 11,
    Rmd160 = 12,
    Rmd256 = 13,
    Rmd320 = 14,
    Tiger = 15,
    Whirlpool = 16,
};

struct AlgoInfo {
    const char* name; // as the page lists it: "sha256"
    Algo algo;
    std::size_t hexDigits; // of the printed digest
};

// In the order the page lists them.
inline constexpr AlgoInfo kAlgorithms[] = {
    {"sha1", Algo::Sha1, 40},      {"sha224", Algo::Sha224, 56},
    {"sha256", Algo::Sha256, 64},  {"sha384", Algo::Sha384, 96},
    {"sha512", Algo::Sha512, 128}, {"md2", Algo::Md2, 32},
    {"md4", Algo::Md4, 32},        {"md5", Algo::Md5, 32},
    {"rmd128", Algo::Rmd128, 32},  {"rmd160", Algo::Rmd160, 40},
    {"rmd256", Algo::Rmd256, 64},  {"rmd320", Algo::Rmd320, 80},
    {"tiger", Algo::Tiger, 48},    {"whirlpool", Algo::Whirlpool, 128},
    {"crc32", Algo::Crc32, 8},
};
inline constexpr std::size_t kAlgorithmCount = sizeof kAlgorithms / sizeof kAlgorithms[0];

// The row of a name as the page lists it (exact, lower case), or null.
constexpr const AlgoInfo* AlgoInfoByName(std::string_view name)
{
    for (const AlgoInfo& a : kAlgorithms) {
        if (name == a.name)
            return &a;
    }
    return nullptr;
}

// The row of an id, or null.
constexpr const AlgoInfo* AlgoInfoById(int id)
{
    for (const AlgoInfo& a : kAlgorithms) {
        if (static_cast<int>(a.algo) == id)
            return &a;
    }
    return nullptr;
}

} // namespace tqarith
