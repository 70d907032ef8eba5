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
    enum Kind { Empty, Digest, NotADigest } kind = Empty;
    std::string digest; // lowercase hex, for Digest
};

// Finds a digest of algo in text: the digest alone (any case, with spaces
// or colons between its digits), a *SUMS line ("digest  name",
// "digest *name"), a BSD tag line ("SHA256 (name) = digest") or a prefix
// ("sha256:digest"). A tag or prefix naming another algorithm, or no run
// of digits of algo's length, gives NotADigest; blank text gives Empty.
FoundDigest FindDigest(const std::string& text, const std::string& algo);

// A path as users paste it: surrounding spaces, a path in quotes, a
// file:// address (percent-decoded; file://localhost/ too). Anything
// else comes back trimmed.
std::string CleanPastedPath(const std::string& text);

} // namespace hashtext
