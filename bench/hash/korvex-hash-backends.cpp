// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Measures every library that has each algorithm, in memory, so the engine's
// choice of backend rests on figures from this machine; with --read, times
// the engine's file reader with several block sizes, with and without the
// reading thread.
//
//   korvex-hash-backends [MIB [RUNS]]    in memory, MIB MiB per run (256),
//                                        median of RUNS runs (3)
//   korvex-hash-backends --read FILE NAME [RUNS]
#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tqarith;

namespace {

using Clock = std::chrono::steady_clock;

const Algo kAlgos[] = {Algo::Sha1,   Algo::Sha224, Algo::Sha256, Algo::Sha384,    Algo::Sha512,
                       Algo::Md2,    Algo::Md4,    Algo::Md5,    Algo::Rmd128,    Algo::Rmd160,
                       Algo::Rmd256, Algo::Rmd320, Algo::Tiger,  Algo::Whirlpool, Algo::Crc32};
const Backend kBackends[] = {Backend::CryptoPP, Backend::OpenSSL, Backend::RHash, Backend::Zlib};

Algo Find(const char* name)
{
    for (Algo a : kAlgos) {
        if (std::strcmp(AlgoName(static_cast<int>(a)), name) == 0)
            return a;
    }
    std::fprintf(stderr, "unknown algorithm %s\n", name);
    std::exit(2);
}

int InMemory(std::size_t mib, int runs)
{
    // 1 MiB updates, as the engine feeds them; a slow algorithm gets a
    // smaller share so the whole table takes about a minute.
    std::vector<std::uint8_t> block(std::size_t(1) << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);

    std::printf("%-10s", "MB/s");
    for (Backend b : kBackends)
        std::printf(" %10s", BackendName(b));
    std::printf("  engine uses\n");
    int disagreements = 0;
    for (Algo a : kAlgos) {
        std::printf("%-10s", AlgoName(static_cast<int>(a)));
        std::string first;
        for (Backend b : kBackends) {
            if (!CreateDigest(a, b)) {
                std::printf(" %10s", "-");
                continue;
            }
            const std::size_t n = a == Algo::Md2 ? std::max<std::size_t>(1, mib / 16) : mib;
            std::vector<double> rates;
            std::string hex;
            for (int r = 0; r < runs; ++r) {
                auto d = CreateDigest(a, b);
                const auto t0 = Clock::now();
                for (std::size_t i = 0; i < n; ++i)
                    d->Update(block.data(), block.size());
                hex = d->Final();
                const double s = std::chrono::duration<double>(Clock::now() - t0).count();
                rates.push_back(double(n) * 1048576.0 / 1e6 / s);
            }
            std::sort(rates.begin(), rates.end());
            std::printf(" %10.0f", rates[rates.size() / 2]);
            if (a == Algo::Md2)
                continue; // shorter input, not comparable with the others
            if (first.empty())
                first = hex;
            else if (hex != first)
                ++disagreements;
        }
        std::printf("  %s\n", BackendName(PreferredBackend(a)));
        std::fflush(stdout);
    }
    // A column of "-" may mean the library could not be opened.
    for (Backend b : kBackends) {
        const std::string why = LibraryError(b);
        if (!why.empty())
            std::printf("%s not loaded: %s\n", BackendName(b), why.c_str());
    }
    if (disagreements)
        std::printf("%d backends disagree!\n", disagreements);
    return disagreements ? 1 : 0;
}

int Read(const char* path, const char* name, int runs)
{
    const Algo a = Find(name);
    const std::size_t blocks[] = {64 << 10, 256 << 10, 1 << 20, 4 << 20};
    StopToken stop;
    std::printf("%-9s %-8s %10s (median of %d)\n", "block", "thread", "MB/s", runs);
    for (bool overlap : {false, true}) {
        for (std::size_t bs : blocks) {
            std::vector<double> rates;
            for (int r = 0; r < runs; ++r) {
                auto d = CreateDigest(a);
                std::uint64_t bytes = 0;
                auto note = [&](std::uint64_t done, std::uint64_t, double, bool) { bytes = done; };
                ReadOptions o;
                o.blockSize = bs;
                o.overlap = overlap;
                std::string error;
                const auto t0 = Clock::now();
                if (!HashFile(path, *d, o, stop, note, &error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
                d->Final();
                const double s = std::chrono::duration<double>(Clock::now() - t0).count();
                rates.push_back(double(bytes) / 1e6 / s);
            }
            std::sort(rates.begin(), rates.end());
            std::printf("%-9s %-8s %10.0f\n", FormatSize(bs).c_str(), overlap ? "reader" : "single",
                        rates[rates.size() / 2]);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--read") == 0)
        return Read(argv[2], argv[3], argc > 4 ? std::max(1, std::atoi(argv[4])) : 5);
    return InMemory(argc > 1 ? std::max(1, std::atoi(argv[1])) : 256,
                    argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
}
