// korvex-hash NAME FILE: the digest of FILE ("-" for standard input) as the
// hash page computes it, printed alone on one line. NAME in any case.
#include "tqarith/HashInterface.h"

#include <cctype>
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
    std::string name = argv[1];
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const HASH_TABLE* row = CHashInterface::GetNameTable(name.c_str());
    if (!row) {
        std::fprintf(stderr, "korvex-hash: unknown algorithm \"%s\"\n", argv[1]);
        return Usage();
    }
    const std::string path = argv[2];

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
    } else if (path.size() >= sizeof p->fileName) {
        std::fprintf(stderr, "korvex-hash: path longer than %zu bytes: %s\n",
                     sizeof p->fileName - 1, path.c_str());
        return 1;
    } else {
        p->type = 0;
        std::memcpy(p->fileName, path.c_str(), path.size() + 1);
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
    std::printf("%s\n", engine.result);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
