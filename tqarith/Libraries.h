// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// OpenSSL's libcrypto and LibRHash, opened on the first digest that needs
// them rather than by the loader at every start (internal to TqArith).
#pragma once

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <rhash.h>

namespace tqarith {

// The functions Digest.cpp calls, typed from the libraries' own headers so
// the compiler checks every call; the headers are used for their types only.
struct OpenSSLApi {
    decltype(&::OSSL_LIB_CTX_new) OSSL_LIB_CTX_new;
    decltype(&::OSSL_PROVIDER_load) OSSL_PROVIDER_load;
    decltype(&::EVP_MD_fetch) EVP_MD_fetch;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_DigestInit_ex2) EVP_DigestInit_ex2;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
};

struct RHashApi {
    decltype(&::rhash_library_init) rhash_library_init;
    decltype(&::rhash_init) rhash_init;
    decltype(&::rhash_update) rhash_update;
    decltype(&::rhash_final) rhash_final;
    decltype(&::rhash_free) rhash_free;
    decltype(&::rhash_get_digest_size) rhash_get_digest_size;
    // The header's rhash_get_openssl_*mask() macros go through this one.
    decltype(&::rhash_transmit) rhash_transmit;
};

// The library's functions, opening it on the first call (once, from any
// thread; it stays loaded). Null when it cannot be opened or lacks one of
// the functions; LibraryError then says why.
const OpenSSLApi* OpenSSLLib();
const RHashApi* RHashLib();

} // namespace tqarith
