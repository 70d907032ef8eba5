// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-hash NAME FILE: the digest of FILE ("-" for standard input) as the
// hash page computes it, printed alone on one line. NAME in any case.
#include "core/StandardStreams.h"
#include "tqarith/Algorithms.h"
#include "tqarith/HashInterface.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: korvex-hash NAME FILE\nNAME:", stderr);
    for (std::size_t i = 0; i < tqarith::kAlgorithmCount; ++i)
        std::fprintf(stderr, "%s %s", i == 10 ? "\n     " : "", tqarith::kAlgorithms[i].name);
    std::fputs("\nFILE: a path, or - for standard input\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned closed = kx::OpenClosedStandardStreams();
    if (argc != 3)
        return Usage();
    std::string name = argv[1];
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const HASH_TABLE* row = CHashInterface::GetNameTable(name.c_str());
    if (!row) {
        std::fprintf(stderr, "korvex-hash: unknown algorithm \"%s\"\n", argv[1]);
        return Usage();
    }
    const std::string path = argv[2];
    // As md5sum does: a closed input is no empty one, and a digest
    // printed into nothing is no success.
    if (path == "-" && (closed & 1u)) {
        std::fputs("korvex-hash: -: Bad file descriptor\n", stderr);
        return 1;
    }
    if (closed & 2u) {
        std::fputs("korvex-hash: standard output: Bad file descriptor\n", stderr);
        return 1;
    }

    CHashInterface engine;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->arithId = row->id;
    if (path == "-") {
        // Descriptor 0 as it was handed over, from where it stands: not a
        // reopening of /dev/stdin, which fails for a socket and starts a
        // partly read file from its beginning.
        p->type = 2;
        p->fd = 0;
    } else {
        p->type = 0;
        p->fileName = path.c_str();
    }
    if (!engine.StartArithThread()) {
        std::fprintf(stderr, "korvex-hash: %s\n", engine.GetProgress().c_str());
        return 1;
    }
    engine.WaitArith();
    if (!engine.resultValid) {
        std::fprintf(stderr, "korvex-hash: %s\n", engine.GetProgress().c_str());
        return 1;
    }
    // As coreutils does: a digest that did not reach its reader (a full
    // disk, say) is said, and the run fails.
    errno = 0;
    std::printf("%s\n", engine.result);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "korvex-hash: write error: %s\n", std::strerror(errno ? errno : EIO));
        return 1;
    }
    return 0;
}
