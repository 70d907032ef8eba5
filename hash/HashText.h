// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What users paste into the hash page, read without widgets: a digest to
// compare with, and a path to hash.
#pragma once

#include <cstddef>
#include <string>

namespace hashtext {

// Hex digits in a digest of the named algorithm ("sha256": 64); 0 when the
// name is not one of the page's.
std::size_t DigestDigits(const std::string& algo);

struct FoundDigest {
    // Several: more than one digest of algo, and no single one belongs to
    // the hashed file.
    enum Kind { Empty, Digest, NotADigest, Several } kind = Empty;
    std::string digest; // lowercase hex, for Digest
    // For Several: lines name the hashed file, but with different digests.
    bool fileNamed = false;
};

// Finds the digest of algo in text, line by line. A line may be the digest
// alone (any case, spaces or colons between its digits), a line of the
// *sum tools ("digest  name", "digest *name", "\digest  escaped\\name"),
// BSD and rhash tags ("SHA256 (name) = digest", "MD4   (name) = digest"),
// openssl dgst ("SHA2-256(name)= digest", "RIPEMD160(name)= digest",
// "digest *name", "(stdin)= digest"), an SFV line ("name DIGEST") or a
// prefix ("sha256:digest"). Blank lines and comments ('#', ';') are
// skipped, and so are lines with no digest of algo: a tag naming another
// algorithm, a digest of another length, words.
//
// When the lines give different digests, the line that names hashedFile
// most closely decides: its whole path, else the longest tail of it, else
// its file name ("-" or "stdin" when hashedFile is empty, for a typed
// text). With none, or with such lines that disagree, the result is
// Several. No digest at all gives NotADigest; blank text gives Empty.
FoundDigest FindDigest(const std::string& text, const std::string& algo, const std::string& hashedFile = {});

// A path as users paste it: surrounding spaces, a path in quotes, a
// file:// address (percent-decoded; file://localhost/ too). Anything
// else comes back trimmed.
std::string CleanPastedPath(const std::string& text);

} // namespace hashtext
