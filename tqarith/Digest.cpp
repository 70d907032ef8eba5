// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tqarith/Digest.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/crc.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include "tqarith/Libraries.h"

#include <zlib.h>

#include <array>
#include <mutex>

namespace tqarith {

namespace {

// ---- Crypto++ -------------------------------------------------------------

template <class H> class CryptoPPDigest final : public Digest {
public:
    void Update(const std::uint8_t* data, std::size_t size) override { h_.Update(data, size); }
    std::string Final() override
    {
        std::array<CryptoPP::byte, H::DIGESTSIZE> out{};
        h_.Final(out.data());
        return ToHex(out.data(), out.size());
    }

private:
    H h_;
};

// Crypto++ keeps the CRC register in memory order, which prints reversed
// against the usual big-endian form ("352441c2" for abc); print it the usual way.
class CryptoPPCrc32 final : public Digest {
public:
    void Update(const std::uint8_t* data, std::size_t size) override { h_.Update(data, size); }
    std::string Final() override
    {
        CryptoPP::byte out[4];
        h_.Final(out);
        const CryptoPP::byte be[4] = {out[3], out[2], out[1], out[0]};
        return ToHex(be, 4);
    }

private:
    CryptoPP::CRC32 h_;
};

std::unique_ptr<Digest> MakeCryptoPP(Algo algo)
{
    using namespace CryptoPP;
    switch (algo) {
    case Algo::Crc32: return std::make_unique<CryptoPPCrc32>();
    case Algo::Sha1: return std::make_unique<CryptoPPDigest<SHA1>>();
    case Algo::Sha224: return std::make_unique<CryptoPPDigest<SHA224>>();
    case Algo::Sha256: return std::make_unique<CryptoPPDigest<SHA256>>();
    case Algo::Sha384: return std::make_unique<CryptoPPDigest<SHA384>>();
    case Algo::Sha512: return std::make_unique<CryptoPPDigest<SHA512>>();
    case Algo::Md2: return std::make_unique<CryptoPPDigest<Weak::MD2>>();
    case Algo::Md4: return std::make_unique<CryptoPPDigest<Weak::MD4>>();
    case Algo::Md5: return std::make_unique<CryptoPPDigest<Weak::MD5>>();
    case Algo::Rmd128: return std::make_unique<CryptoPPDigest<RIPEMD128>>();
    case Algo::Rmd160: return std::make_unique<CryptoPPDigest<RIPEMD160>>();
    case Algo::Rmd256: return std::make_unique<CryptoPPDigest<RIPEMD256>>();
    case Algo::Rmd320: return std::make_unique<CryptoPPDigest<RIPEMD320>>();
    case Algo::Tiger: return std::make_unique<CryptoPPDigest<Tiger>>();
    case Algo::Whirlpool: return std::make_unique<CryptoPPDigest<Whirlpool>>();
    }
    return nullptr;
}

// ---- OpenSSL 3 ------------------------------------------------------------

// A library context of our own, so the process-wide default context (and
// its configuration file) is left alone. MD4 and Whirlpool live in the
// legacy provider; loading any provider explicitly switches the implicit
// default one off, so the default provider is loaded alongside it. Both are
// loaded, and each digest fetched, on first use only: start-up time counts
// against every short run.
const char* OpenSSLName(Algo algo)
{
    switch (algo) {
    case Algo::Sha1: return "SHA1";
    case Algo::Sha224: return "SHA224";
    case Algo::Sha256: return "SHA256";
    case Algo::Sha384: return "SHA384";
    case Algo::Sha512: return "SHA512";
    case Algo::Md4: return "MD4";
    case Algo::Md5: return "MD5";
    case Algo::Rmd160: return "RIPEMD160";
    case Algo::Whirlpool: return "WHIRLPOOL";
    default: return nullptr;
    }
}

bool NeedsLegacy(Algo algo)
{
    return algo == Algo::Md4 || algo == Algo::Whirlpool;
}

// Kept for the life of the process: OpenSSL's own exit handler tears the
// providers down, and freeing them again from a static destructor would
// race it.
const EVP_MD* FetchOpenSSL(Algo algo)
{
    struct State {
        std::mutex m;
        OSSL_LIB_CTX* ctx = nullptr;
        bool legacyTried = false;
        std::array<bool, 17> tried{};
        std::array<EVP_MD*, 17> mds{};
    };
    static State* s = new State;

    const char* name = OpenSSLName(algo);
    const auto i = static_cast<std::size_t>(algo);
    if (!name || i >= s->mds.size())
        return nullptr;
    const OpenSSLApi* ssl = OpenSSLLib();
    if (!ssl)
        return nullptr;
    std::lock_guard<std::mutex> lock(s->m);
    if (!s->ctx) {
        s->ctx = ssl->OSSL_LIB_CTX_new();
        if (!s->ctx)
            return nullptr;
        ssl->OSSL_PROVIDER_load(s->ctx, "default");
    }
    if (NeedsLegacy(algo) && !s->legacyTried) {
        s->legacyTried = true;
        ssl->OSSL_PROVIDER_load(s->ctx, "legacy");
    }
    if (!s->tried[i]) {
        s->tried[i] = true;
        s->mds[i] = ssl->EVP_MD_fetch(s->ctx, name, nullptr);
    }
    return s->mds[i];
}

// Made only once FetchOpenSSL has succeeded, so the library is open.
class OpenSSLDigest final : public Digest {
public:
    explicit OpenSSLDigest(const EVP_MD* md) : ssl_(*OpenSSLLib()), ctx_(ssl_.EVP_MD_CTX_new())
    {
        if (ctx_ && ssl_.EVP_DigestInit_ex2(ctx_, md, nullptr) != 1) {
            ssl_.EVP_MD_CTX_free(ctx_);
            ctx_ = nullptr;
        }
    }
    ~OpenSSLDigest() override { ssl_.EVP_MD_CTX_free(ctx_); }
    OpenSSLDigest(const OpenSSLDigest&) = delete;
    OpenSSLDigest& operator=(const OpenSSLDigest&) = delete;

    bool Ok() const { return ctx_ != nullptr; }
    void Update(const std::uint8_t* data, std::size_t size) override { ssl_.EVP_DigestUpdate(ctx_, data, size); }
    std::string Final() override
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (ssl_.EVP_DigestFinal_ex(ctx_, out, &n) != 1)
            return {};
        return ToHex(out, n);
    }

private:
    const OpenSSLApi& ssl_;
    EVP_MD_CTX* ctx_;
};

std::unique_ptr<Digest> MakeOpenSSL(Algo algo)
{
    const EVP_MD* md = FetchOpenSSL(algo);
    if (!md)
        return nullptr;
    auto d = std::make_unique<OpenSSLDigest>(md);
    if (!d->Ok())
        return nullptr;
    return d;
}

// ---- LibRHash -------------------------------------------------------------

unsigned RHashId(Algo algo)
{
    switch (algo) {
    case Algo::Crc32: return RHASH_CRC32;
    case Algo::Sha1: return RHASH_SHA1;
    case Algo::Sha224: return RHASH_SHA224;
    case Algo::Sha256: return RHASH_SHA256;
    case Algo::Sha384: return RHASH_SHA384;
    case Algo::Sha512: return RHASH_SHA512;
    case Algo::Md4: return RHASH_MD4;
    case Algo::Md5: return RHASH_MD5;
    case Algo::Rmd160: return RHASH_RIPEMD160;
    case Algo::Tiger: return RHASH_TIGER;
    case Algo::Whirlpool: return RHASH_WHIRLPOOL;
    default: return 0;
    }
}

// LibRHash opened and initialised, or null when it cannot be opened.
const RHashApi* InitRHash()
{
    const RHashApi* rh = RHashLib();
    if (rh) {
        static std::once_flag once;
        std::call_once(once, rh->rhash_library_init);
    }
    return rh;
}

// True when LibRHash computes the algorithm with OpenSSL's libcrypto (it
// loads it at run time when it can).
bool RHashUsesOpenSSL(Algo algo)
{
    const RHashApi* rh = InitRHash();
    const unsigned id = RHashId(algo);
    if (!rh || !id)
        return false;
    const auto enabled = rh->rhash_transmit(RMSG_GET_OPENSSL_MASK, nullptr, 0, 0) &
                         rh->rhash_transmit(RMSG_GET_OPENSSL_AVAILABLE_MASK, nullptr, 0, 0);
    return (enabled & id) == id;
}

// Made only once InitRHash has succeeded, so the library is open.
class RHashDigest final : public Digest {
public:
    explicit RHashDigest(unsigned id) : rh_(*InitRHash()), id_(id), ctx_(rh_.rhash_init(id)) {}
    ~RHashDigest() override
    {
        if (ctx_)
            rh_.rhash_free(ctx_);
    }
    RHashDigest(const RHashDigest&) = delete;
    RHashDigest& operator=(const RHashDigest&) = delete;

    bool Ok() const { return ctx_ != nullptr; }
    void Update(const std::uint8_t* data, std::size_t size) override { rh_.rhash_update(ctx_, data, size); }
    std::string Final() override
    {
        unsigned char out[64];
        const int n = rh_.rhash_get_digest_size(id_);
        if (n <= 0 || n > static_cast<int>(sizeof out) || rh_.rhash_final(ctx_, out) < 0)
            return {};
        return ToHex(out, static_cast<std::size_t>(n));
    }

private:
    const RHashApi& rh_;
    unsigned id_;
    rhash ctx_;
};

std::unique_ptr<Digest> MakeRHash(Algo algo)
{
    const unsigned id = RHashId(algo);
    if (!id || !InitRHash())
        return nullptr;
    auto d = std::make_unique<RHashDigest>(id);
    if (!d->Ok())
        return nullptr;
    return d;
}

// ---- zlib -----------------------------------------------------------------

class ZlibCrc32 final : public Digest {
public:
    void Update(const std::uint8_t* data, std::size_t size) override { crc_ = crc32_z(crc_, data, size); }
    std::string Final() override
    {
        const std::uint8_t be[4] = {std::uint8_t(crc_ >> 24), std::uint8_t(crc_ >> 16), std::uint8_t(crc_ >> 8),
                                    std::uint8_t(crc_)};
        return ToHex(be, 4);
    }

private:
    uLong crc_ = crc32_z(0, nullptr, 0);
};

} // namespace

const char* BackendName(Backend b)
{
    switch (b) {
    case Backend::CryptoPP: return "Crypto++";
    case Backend::OpenSSL: return "OpenSSL";
    case Backend::RHash: return "LibRHash";
    case Backend::Zlib: return "zlib";
    }
    return "?";
}

const char* AlgoName(int id)
{
    const AlgoInfo* a = AlgoInfoById(id);
    return a ? a->name : nullptr;
}

bool IsKnownAlgo(int id)
{
    return AlgoInfoById(id) != nullptr;
}

std::unique_ptr<Digest> CreateDigest(Algo algo, Backend backend)
{
    switch (backend) {
    case Backend::CryptoPP: return MakeCryptoPP(algo);
    case Backend::OpenSSL: return MakeOpenSSL(algo);
    case Backend::RHash: return MakeRHash(algo);
    case Backend::Zlib:
        if (algo == Algo::Crc32)
            return std::make_unique<ZlibCrc32>();
        return nullptr;
    }
    return nullptr;
}

// The algorithms for which LibRHash is chosen because it hands them to
// OpenSSL.
static bool RHashIsOpenSSLChoice(Algo algo)
{
    switch (algo) {
    case Algo::Sha1:
    case Algo::Sha224:
    case Algo::Sha256:
    case Algo::Sha384:
    case Algo::Sha512:
    case Algo::Md5: return true;
    default: return false;
    }
}

// Medians of korvex-hash-backends on the development machine (MB/s in
// memory, 1 MiB updates; Crypto++ / OpenSSL / LibRHash / zlib):
//   crc32 445 / - / 1731 / 4627            sha1 1692 / 1695 / 1700 / -
//   sha256 1615 / 1607 / 1612 / -          sha512 383 / 780 / 763 / -
//   md5 603 / 677 / 673 / -                md4 1063 / 1134 / 1118 / -
//   rmd160 260 / 270 / 503 / -             tiger 578 / - / 609 / -
//   whirlpool 207 / 176 / 193 / - (three runs: LibRHash ahead in two)
// LibRHash hands SHA-1, SHA-2 and MD5 to OpenSSL's libcrypto at run time, so
// it runs the same code as OpenSSL does through EVP, without the provider
// set-up that EVP costs each run (about 4 ms, measured with perf stat).
// MD4 through OpenSSL would need the legacy provider for no measurable gain.
// MD2 and RIPEMD-128/256/320 exist in Crypto++ only.
Backend PreferredBackend(Algo algo)
{
    switch (algo) {
    case Algo::Crc32: return Backend::Zlib;
    case Algo::Sha1:
    case Algo::Sha224:
    case Algo::Sha256:
    case Algo::Sha384:
    case Algo::Sha512:
    case Algo::Md5:
    case Algo::Md4:
    case Algo::Rmd160:
    case Algo::Tiger:
    case Algo::Whirlpool: return Backend::RHash;
    case Algo::Md2:
    case Algo::Rmd128:
    case Algo::Rmd256:
    case Algo::Rmd320: return Backend::CryptoPP;
    }
    return Backend::CryptoPP;
}

std::unique_ptr<Digest> CreateDigest(Algo algo)
{
    if (!IsKnownAlgo(static_cast<int>(algo)))
        return nullptr;
    Backend b = PreferredBackend(algo);
    // Without libcrypto behind it, LibRHash's own SHA and MD5 are far slower
    // than OpenSSL's (no SHA extensions): ask OpenSSL directly then.
    if (b == Backend::RHash && RHashIsOpenSSLChoice(algo) && !RHashUsesOpenSSL(algo))
        b = Backend::OpenSSL;
    if (auto d = CreateDigest(algo, b))
        return d;
    // Crypto++ has every algorithm; it is the fallback when, say, OpenSSL's
    // legacy provider is not installed.
    return CreateDigest(algo, Backend::CryptoPP);
}

std::string ToHex(const std::uint8_t* bytes, std::size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        s[2 * i] = kDigits[bytes[i] >> 4];
        s[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return s;
}

} // namespace tqarith
