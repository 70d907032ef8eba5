// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// OpenSSL's libcrypto and LibRHash are opened on the first digest that
// needs them, not when the engine is loaded; the first use may come from
// several threads at once. A program of its own: it must start with
// neither library in the process.
#include "tests/tqarith/KnownAnswers.h"
#include "tqarith/Digest.h"

#include <QtTest>

#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

using namespace tqarith;

namespace {

bool IsLoaded(const std::string& file)
{
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h); // drops only the reference NOLOAD just took
    return h != nullptr;
}

std::string Compute(Algo a, Backend b, const std::string& bytes)
{
    auto d = CreateDigest(a, b);
    if (!d)
        return "(no digest)";
    d->Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return d->Final();
}

} // namespace

class TestTqArithLazy : public QObject {
    Q_OBJECT

private slots:
    void notLoadedUntilNeeded();
    void firstUseFromManyThreads();
    void fileCannotChangeOnceLoaded();
};

void TestTqArithLazy::notLoadedUntilNeeded()
{
    const std::string crypto = LibraryFile(Backend::OpenSSL);
    const std::string rhash = LibraryFile(Backend::RHash);
    QVERIFY2(crypto.find("libcrypto") != std::string::npos, crypto.c_str());
    QVERIFY2(rhash.find("librhash") != std::string::npos, rhash.c_str());
    QVERIFY2(!IsLoaded(crypto), "libcrypto is in the process before any digest");
    QVERIFY2(!IsLoaded(rhash), "LibRHash is in the process before any digest");

    // Crypto++ and zlib are linked in; neither needs the others.
    QCOMPARE(Compute(Algo::Md2, Backend::CryptoPP, "abc"), std::string("da853b0d3f88d99b30283a69e6ded6bb"));
    QCOMPARE(Compute(Algo::Crc32, Backend::Zlib, "abc"), std::string("352441c2"));
    QVERIFY(!IsLoaded(crypto));
    QVERIFY(!IsLoaded(rhash));
}

// Every thread races to open both libraries; each must get a working
// digest and the same answer.
void TestTqArithLazy::firstUseFromManyThreads()
{
    struct Case {
        Algo algo;
        Backend backend;
        const char* digest; // of "abc"
    };
    const Case cases[] = {
        {Algo::Sha256, Backend::OpenSSL, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Algo::Sha256, Backend::RHash, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Algo::Tiger, Backend::RHash, "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
        {Algo::Md4, Backend::OpenSSL, "a448017aaf21d8525fc10ae87aa6729d"},
    };
    constexpr int kThreads = 8;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                const Case& c = cases[(t + i) % 4];
                got[t].push_back(Compute(c.algo, c.backend, "abc"));
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < 4; ++i) {
            const Case& c = cases[(t + i) % 4];
            QCOMPARE(got[t][i], std::string(c.digest));
        }
    }
    QVERIFY(IsLoaded(LibraryFile(Backend::OpenSSL)));
    QVERIFY(IsLoaded(LibraryFile(Backend::RHash)));
    QCOMPARE(LibraryError(Backend::OpenSSL), std::string());
    QCOMPARE(LibraryError(Backend::RHash), std::string());
}

void TestTqArithLazy::fileCannotChangeOnceLoaded()
{
    const std::string before = LibraryFile(Backend::OpenSSL);
    QVERIFY(CreateDigest(Algo::Sha1, Backend::OpenSSL));
    QCOMPARE(LibraryFile(Backend::OpenSSL), before);
    QCOMPARE(LibraryFile(Backend::CryptoPP), std::string());
    QCOMPARE(LibraryFile(Backend::Zlib), std::string());
}

QTEST_GUILESS_MAIN(TestTqArithLazy)
#include "tst_tqarith_lazy.moc"
