// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Known answers for the fifteen algorithms. The digests are those that
// sha*sum, md5sum, `openssl dgst` and `rhash` print for the same bytes; for
// MD2 (RFC 1319) and RIPEMD-128/256/320 (the RIPEMD authors' list), which
// those tools lack, the published test vectors.
#pragma once

#include <string>

// Pairs an algorithm and a named input with the digest expected for it, so that a test can loop
// over the rows without carrying the inputs themselves. A row holds only the input's short name;
// KnownAnswerInput turns that name into the real bytes when a test needs them. The knownAnswers
// test runs a row twice, once with the bytes as text and once from a file, and both runs must give
// the same digest. The pointers refer to string literals, so rows can be copied freely and nothing
// has to be released.
struct KnownAnswer {
    // Looked up by exact spelling in the engine's name table, where "SHA1" is not found, so it
    // stays in lower case.
    const char* algo;
    const char* input; // "abc", "empty", "million-a", "1234567890x8"
    // Compared as text, so lower-case hex with leading zeros kept: two digits a byte, 8 for crc32
    // and 128 for sha512.
    const char* digest;
};

// The name must not be null, since a std::string is built from it. The bytes are returned by value
// and belong to the caller.
inline std::string KnownAnswerInput(const char* name)
{
    // As a std::string, == compares the characters; on the bare pointers it would compare
    // addresses.
    const std::string n = name;
    if (n == "abc")
        return "abc";
    if (n == "empty")
        return std::string();
    // Exactly 15625 blocks of 64 bytes, so algorithms with that block size, such as md5 and
    // sha256, must put their padding in a block of its own.
    if (n == "million-a")
        return std::string(1000000, 'a');
    // Also reached by any name not matched above: a misspelt input in the table gives these bytes
    // and shows up as a wrong digest, not as an error.
    std::string s; // 1234567890x8
    // Eight rounds of ten digits make 80 bytes: one full 64-byte block and 16 bytes over for the
    // rmd family, five whole 16-byte blocks for md2.
    for (int i = 0; i < 8; ++i)
        s += "1234567890";
    return s;
}

// Being inline, the table can be included from several sources and stays one object. Algorithm and
// input together name the test row, so a pair should appear once. Long digests are split into
// adjacent literals that the compiler joins, 96 and 32 digits for sha512, so no comma may come
// between the halves.
inline const KnownAnswer kKnownAnswers[] = {
    {"sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"sha1", "empty", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"sha1", "million-a", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"sha224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"sha224", "empty", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {"sha224", "million-a", "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"sha256", "empty", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"sha256", "million-a", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"sha384", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"sha384", "empty",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"sha384", "million-a",
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {"sha512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f"},
    {"sha512", "empty",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
     "63b931bd47417a81a538327af927da3e"},
    {"sha512", "million-a",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
     "eb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"md2", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {"md2", "empty", "8350e5a3e24c153df2275c9f80692773"},
    {"md2", "1234567890x8", "d5976f79d83d3a0dc9806c3c66f3efd8"},
    {"md4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"md4", "empty", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"md4", "million-a", "bbce80cc6bb65e5c6745e30d4eeca9a4"},
    {"md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"md5", "empty", "d41d8cd98f00b204e9800998ecf8427e"},
    {"md5", "million-a", "7707d6ae4e027c70eea2a935c2296f21"},
    {"rmd128", "abc", "c14a12199c66e4ba84636b0f69144c77"},
    {"rmd128", "empty", "cdf26213a150dc3ecb610f18f6b38b46"},
    {"rmd128", "million-a", "4a7f5723f954eba1216c9d8f6320431f"},
    {"rmd128", "1234567890x8", "3f45ef194732c2dbb2c4a2c769795fa3"},
    {"rmd160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"rmd160", "empty", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"rmd160", "million-a", "52783243c1697bdbe16d37f97f68f08325dc1528"},
    {"rmd256", "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    {"rmd256", "empty", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    {"rmd256", "million-a", "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
    {"rmd256", "1234567890x8", "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
    {"rmd320", "abc",
     "de4c01b3054f8930a79d09ae738e92301e5a17085beffdc1b8d116713e74f82fa942d64cdbc4682d"},
    {"rmd320", "empty",
     "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
    {"rmd320", "million-a",
     "bdee37f4371e20646b8b0d862dda16292ae36f40965e8c8509e63d1dbddecc503e2b63eb9245bb66"},
    {"rmd320", "1234567890x8",
     "557888af5f6d8ed62ab66945c6d2a0a47ecd5341e915eb8fea1d0524955f825dc717e4a008ab2d42"},
    {"tiger", "abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
    {"tiger", "empty", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
    {"tiger", "million-a", "6db0e2729cbead93d715c6a7d36302e9b3cee0d2bc314b41"},
    {"whirlpool", "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6"
     "c797fc9d95d8b582d225292076d4eef5"},
    {"whirlpool", "empty",
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757"
     "ea8964e59b63d93708b138cc42a66eb3"},
    {"whirlpool", "million-a",
     "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34ff9ad"
     "8c6008ad677f77126953b226e4ed8b01"},
    {"crc32", "abc", "352441c2"},
    {"crc32", "empty", "00000000"},
    {"crc32", "million-a", "dc25bfbc"},
};
