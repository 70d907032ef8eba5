#include "tqarith/Libraries.h"

#include "tqarith/Digest.h"

#include <atomic>
#include <mutex>
#include <string>

#include <dlfcn.h>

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
    std::atomic<const void*> api{nullptr};
};

Lib& CryptoLib()
{
    static Lib* lib = new Lib(TQARITH_LIBCRYPTO_FILE);
    return *lib;
}

Lib& RHashLibState()
{
    static Lib* lib = new Lib(TQARITH_LIBRHASH_FILE);
    return *lib;
}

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

template <class Fn>
bool Bind(void* handle, const char* name, Fn& fn, const std::string& file, std::string* error)
{
    void* p = dlsym(handle, name);
    if (!p) {
        *error = file + " has no " + name;
        return false;
    }
    fn = reinterpret_cast<Fn>(p);
    return true;
}

#define TQARITH_BIND(api, fn) Bind(handle, #fn, (api).fn, file, &error)

bool Open(const std::string& file, OpenSSLApi& api, std::string& error)
{
    // RTLD_LOCAL: nothing else in the process should bind to these symbols
    // by accident. A failed or partial load is left open, never closed: a
    // library's constructors may have registered exit handlers.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : file + ": cannot be loaded";
        return false;
    }
    return TQARITH_BIND(api, OSSL_LIB_CTX_new) && TQARITH_BIND(api, OSSL_PROVIDER_load)
        && TQARITH_BIND(api, EVP_MD_fetch) && TQARITH_BIND(api, EVP_MD_CTX_new)
        && TQARITH_BIND(api, EVP_MD_CTX_free) && TQARITH_BIND(api, EVP_DigestInit_ex2)
        && TQARITH_BIND(api, EVP_DigestUpdate) && TQARITH_BIND(api, EVP_DigestFinal_ex);
}

bool Open(const std::string& file, RHashApi& api, std::string& error)
{
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : file + ": cannot be loaded";
        return false;
    }
    return TQARITH_BIND(api, rhash_library_init) && TQARITH_BIND(api, rhash_init)
        && TQARITH_BIND(api, rhash_update) && TQARITH_BIND(api, rhash_final)
        && TQARITH_BIND(api, rhash_free) && TQARITH_BIND(api, rhash_get_digest_size)
        && TQARITH_BIND(api, rhash_transmit);
}

#undef TQARITH_BIND

template <class Api>
const Api* Load(Lib& lib)
{
    if (const void* api = lib.api.load(std::memory_order_acquire))
        return static_cast<const Api*>(api);
    std::lock_guard<std::mutex> lock(lib.m);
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

const OpenSSLApi* OpenSSLLib() { return Load<OpenSSLApi>(CryptoLib()); }

const RHashApi* RHashLib() { return Load<RHashApi>(RHashLibState()); }

std::string LibraryError(Backend b)
{
    Lib* lib = LibOf(b);
    if (!lib)
        return {};
    std::lock_guard<std::mutex> lock(lib->m);
    return lib->error;
}

std::string LibraryFile(Backend b)
{
    const Lib* lib = LibOf(b);
    return lib ? lib->file : std::string();
}

} // namespace tqarith
