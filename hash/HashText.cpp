#include "hash/HashText.h"

#include <cctype>
#include <cstring>

namespace hashtext {

namespace {

struct NameDigits {
    const char* name;
    std::size_t digits;
};

const NameDigits kDigits[] = {
    {"sha1", 40},    {"sha224", 56},  {"sha256", 64},  {"sha384", 96},    {"sha512", 128},
    {"md2", 32},     {"md4", 32},     {"md5", 32},     {"rmd128", 32},    {"rmd160", 40},
    {"rmd256", 64},  {"rmd320", 80},  {"tiger", 48},   {"whirlpool", 128}, {"crc32", 8},
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The page's name for an algorithm as tools write it ("SHA-256",
// "RIPEMD160", "CRC-32"), or empty when it is none of the fifteen.
std::string Canonical(const std::string& label)
{
    std::string s;
    for (char c : Lower(label)) {
        if (c != '-' && c != '_')
            s += c;
    }
    if (s.compare(0, 6, "ripemd") == 0)
        s = "rmd" + s.substr(6);
    return DigestDigits(s) ? s : std::string();
}

// Digits of text with the spaces and colons between them left out, or
// empty when anything else is in it.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (IsHex(c))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!IsSpace(c) && c != ':')
            return {};
    }
    return out;
}

std::string DigestIn(const std::string& candidate, std::size_t digits)
{
    // The digest alone, perhaps in groups.
    std::string s = Squeezed(candidate);
    if (s.size() == digits)
        return s;
    // A *SUMS line: the digest, then the name (GNU tools mark a name with
    // odd characters by a backslash before the digest).
    std::size_t at = candidate[0] == '\\' ? 1 : 0;
    std::string joined;
    while (at < candidate.size()) {
        std::size_t end = at;
        while (end < candidate.size() && !IsSpace(candidate[end]))
            ++end;
        const std::string group = Squeezed(candidate.substr(at, end - at));
        if (group.empty())
            break;
        joined += group;
        if (joined.size() >= digits)
            break;
        while (end < candidate.size() && IsSpace(candidate[end]))
            ++end;
        at = end;
    }
    return joined.size() == digits ? joined : std::string();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

std::size_t DigestDigits(const std::string& algo)
{
    for (const NameDigits& d : kDigits) {
        if (algo == d.name)
            return d.digits;
    }
    return 0;
}

FoundDigest FindDigest(const std::string& text, const std::string& algo)
{
    FoundDigest found;
    const std::string t = Trim(text);
    if (t.empty())
        return found;
    found.kind = FoundDigest::NotADigest;
    const std::size_t digits = DigestDigits(algo);
    if (digits == 0)
        return found;

    std::string candidate = t;
    const std::size_t paren = t.find('(');
    const std::size_t eq = t.rfind('=');
    const std::size_t close = eq == std::string::npos ? eq : t.rfind(')', eq);
    const std::size_t colon = t.find(':');
    if (paren != std::string::npos && paren > 0 && close != std::string::npos && close > paren &&
        Trim(t.substr(close + 1, eq - close - 1)).empty()) {
        // A BSD tag line: its name must be this algorithm's.
        const std::string tag = Trim(t.substr(0, paren));
        if (Canonical(tag) != algo)
            return found;
        candidate = Trim(t.substr(eq + 1));
    } else if (colon != std::string::npos && colon > 0) {
        // "sha256:..." names the algorithm; "ab:cd:..." is a digest.
        const std::string head = Canonical(Trim(t.substr(0, colon)));
        if (!head.empty()) {
            if (head != algo)
                return found;
            candidate = Trim(t.substr(colon + 1));
        }
    }
    if (candidate.empty())
        return found;
    found.digest = DigestIn(candidate, digits);
    if (!found.digest.empty())
        found.kind = FoundDigest::Digest;
    return found;
}

std::string CleanPastedPath(const std::string& text)
{
    std::string t = Trim(text);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        t = Trim(t.substr(1, t.size() - 2));
    if (Lower(t.substr(0, 7)) != "file://")
        return t;
    std::string rest = t.substr(7);
    if (Lower(rest.substr(0, 10)) == "localhost/")
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return t; // a file on another host is no local path
    return PercentDecoded(rest);
}

} // namespace hashtext
