// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tqarith/Libraries.h"

#include "tqarith/Digest.h"

#include "core/Module.h"

#include <atomic>
#include <mutex>
#include <string>

#ifndef TQARITH_LIBCRYPTO_FILE
#error "TQARITH_LIBCRYPTO_FILE (the SONAME of the libcrypto the build found) is not set"
#endif
#ifndef TQARITH_LIBRHASH_FILE
#error "TQARITH_LIBRHASH_FILE (the SONAME of the LibRHash the build found) is not set"
#endif

namespace tqarith {

namespace {

// One library's loading state. Never freed: a detached hashing thread may
// still be inside the library while the process exits.
struct Lib {
    explicit Lib(const char* f) : file(f) {}
    std::mutex m;
    const std::string file;
    bool tried = false; // under m
    std::string error;  // under m
    // Stays null until every function is bound, then points to a finished table that is neither
    // changed nor freed, so readers need no lock. The type is erased: Load must be given the same
    // Api for a given Lib each time.
    std::atomic<const void*> api{nullptr};
};

Lib& CryptoLib()
{
    // Initialized once even when threads race here, and a plain pointer leaves no destructor to
    // run at exit.
    static Lib* lib = new Lib(TQARITH_LIBCRYPTO_FILE);
    return *lib;
}

Lib& RHashLibState()
{
    static Lib* lib = new Lib(TQARITH_LIBRHASH_FILE);
    return *lib;
}

// Null for the backends that have no library to open here; callers check for it.
Lib* LibOf(Backend b)
{
    switch (b) {
    case Backend::OpenSSL: return &CryptoLib();
    case Backend::RHash: return &RHashLibState();
    case Backend::CryptoPP:
    case Backend::Zlib: return nullptr;
    }
    return nullptr;
}

// The field name doubles as the symbol name, so the two can't drift apart. Expects lib and api in
// scope.
#define TQARITH_BIND(fn) lib.Symbol(#fn, api.fn)

bool Bind(kx::Module& lib, OpenSSLApi& api)
{
    // Stops at the first symbol that fails, leaving the later fields null; Open then rejects the
    // whole table.
    return TQARITH_BIND(OSSL_LIB_CTX_new) && TQARITH_BIND(OSSL_PROVIDER_load) && TQARITH_BIND(EVP_MD_fetch) &&
           TQARITH_BIND(EVP_MD_CTX_new) && TQARITH_BIND(EVP_MD_CTX_free) && TQARITH_BIND(EVP_DigestInit_ex2) &&
           TQARITH_BIND(EVP_DigestUpdate) && TQARITH_BIND(EVP_DigestFinal_ex);
}

bool Bind(kx::Module& lib, RHashApi& api)
{
    return TQARITH_BIND(rhash_library_init) && TQARITH_BIND(rhash_init) && TQARITH_BIND(rhash_update) &&
           TQARITH_BIND(rhash_final) && TQARITH_BIND(rhash_free) && TQARITH_BIND(rhash_get_digest_size) &&
           TQARITH_BIND(rhash_transmit);
}

#undef TQARITH_BIND

// By soname through the system's library search, as the build found it. A
// failed or partial load stays open, as every kx::Module does.
template <class Api> bool Open(const std::string& file, Api& api, std::string& error)
{
    kx::Module lib = kx::Module::System(file);
    if (lib.IsOpen() && Bind(lib, api))
        return true;
    error = lib.Error();
    return false;
}

template <class Api> const Api* Load(Lib& lib)
{
    // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
    // filled table.
    if (const void* api = lib.api.load(std::memory_order_acquire))
        return static_cast<const Api*>(api);
    std::lock_guard<std::mutex> lock(lib.m);
    // Set before the attempt, so a failure is final: later calls return null and the first error
    // stays. A thread that waited for the lock skips the load too.
    if (!lib.tried) {
        lib.tried = true;
        auto* api = new Api{};
        if (Open(lib.file, *api, lib.error))
            lib.api.store(api, std::memory_order_release);
        else
            delete api;
    }
    return static_cast<const Api*>(lib.api.load(std::memory_order_relaxed));
}

} // namespace

const OpenSSLApi* OpenSSLLib()
{
    return Load<OpenSSLApi>(CryptoLib());
}

const RHashApi* RHashLib()
{
    return Load<RHashApi>(RHashLibState());
}

std::string LibraryError(Backend b)
{
    Lib* lib = LibOf(b);
    if (!lib)
        return {};
    // Load writes error under this lock, so a call during a load waits for its outcome.
    std::lock_guard<std::mutex> lock(lib->m);
    return lib->error;
}

std::string LibraryFile(Backend b)
{
    const Lib* lib = LibOf(b);
    return lib ? lib->file : std::string();
}

} // namespace tqarith
