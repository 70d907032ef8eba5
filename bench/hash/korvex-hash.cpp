// korvex-hash NAME FILE: the digest of FILE ("-" for standard input) as the
// hash page computes it, printed alone on one line.
#include "tqarith/HashInterface.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: korvex-hash NAME FILE\n"
               "NAME: sha1 sha224 sha256 sha384 sha512 md2 md4 md5 rmd128 rmd160\n"
               "      rmd256 rmd320 tiger whirlpool crc32\n"
               "FILE: a path, or - for standard input\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const HASH_TABLE* row = CHashInterface::GetNameTable(argv[1]);
    if (!row) {
        std::fprintf(stderr, "korvex-hash: unknown algorithm \"%s\"\n", argv[1]);
        return Usage();
    }
    const std::string path = std::strcmp(argv[2], "-") == 0 ? "/dev/stdin" : argv[2];

    CHashInterface engine;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->type = 0;
    p->arithId = row->id;
    if (path.size() >= sizeof p->fileName) {
        std::fprintf(stderr, "korvex-hash: path longer than %zu bytes: %s\n",
                     sizeof p->fileName - 1, path.c_str());
        return 1;
    }
    std::memcpy(p->fileName, path.c_str(), path.size() + 1);
    if (!engine.StartArithThread()) {
        std::fprintf(stderr, "korvex-hash: %s\n", engine.GetProgress().c_str());
        return 1;
    }
    engine.WaitArith();
    if (!engine.resultValid) {
        std::fprintf(stderr, "korvex-hash: %s\n", engine.GetProgress().c_str());
        return 1;
    }
    std::printf("%s\n", engine.result);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
