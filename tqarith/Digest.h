// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Digest algorithms and the libraries that compute them (internal to TqArith).
#pragma once

#include "tqarith/Algorithms.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tqarith {

enum class Backend { CryptoPP, OpenSSL, RHash, Zlib };

const char* BackendName(Backend b);

// OpenSSL and LibRHash are opened with dlopen on the first digest that
// needs them. The file is the SONAME the build found ("libcrypto.so.3"),
// fixed when the library is built; empty for a backend that is linked in.
std::string LibraryFile(Backend b);

// Why the library behind the backend could not be opened; empty while it
// is loaded or not yet needed, and always for Crypto++ and zlib.
std::string LibraryError(Backend b);

// Name as the page lists it ("sha256"), or null for an unknown id (see
// kAlgorithms).
const char* AlgoName(int id);
bool IsKnownAlgo(int id);

// One running digest. Update may be called any number of times, then Final
// once; Final returns lowercase hex.
class Digest {
public:
    virtual ~Digest() = default;
    virtual void Update(const std::uint8_t* data, std::size_t size) = 0;
    virtual std::string Final() = 0;
};

// The digest from the given library, or null when that library lacks the
// algorithm, cannot be opened, or (for OpenSSL) its provider did not load.
std::unique_ptr<Digest> CreateDigest(Algo algo, Backend backend);

// The library the engine uses for the algorithm: the fastest one measured
// by bench/hash (korvex-hash-backends).
Backend PreferredBackend(Algo algo);

// The preferred digest, falling back to the next library that has it.
std::unique_ptr<Digest> CreateDigest(Algo algo);

std::string ToHex(const std::uint8_t* bytes, std::size_t size);

} // namespace tqarith
