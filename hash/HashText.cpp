// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "hash/HashText.h"

#include "tqarith/Algorithms.h"

#include <cctype>
#include <vector>

namespace hashtext {

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsHexRun(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (!IsHex(c))
            return false;
    }
    return true;
}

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
// "SHA2-256", "RIPEMD160", "RMD160", "CRC-32"), or empty when it is none of
// the fifteen.
std::string Canonical(const std::string& label)
{
    std::string s;
    for (char c : Lower(label)) {
        if (c != '-' && c != '_')
            s += c;
    }
    if (s.compare(0, 6, "ripemd") == 0)
        s = "rmd" + s.substr(6);
    else if (s.size() == 7 && s.compare(0, 4, "sha2") == 0)
        s = "sha" + s.substr(4); // OpenSSL 3 calls SHA-256 "SHA2-256"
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

// A name as the *sum tools write it when they mark the line with a
// backslash: a backslash, a line feed and a carriage return escaped.
std::string Unescaped(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            const char next = name[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// What one line says about a digest of the algorithm asked for.
struct Line {
    enum Kind { Nothing, Other, Digest } kind = Nothing; // Other: another algorithm's
    std::string digest;
    bool named = false;
    std::string name;
};

// The name of a line, unescaped when the line starts with a backslash.
void SetName(Line* line, const std::string& name, bool escaped)
{
    line->named = true;
    line->name = escaped ? Unescaped(name) : name;
}

// "TAG (name) = digest" (BSD, rhash, *sum --tag), "TAG(name)= digest" and
// "(stdin)= digest" (openssl dgst). The name may hold parentheses and
// equals signs: it runs from the first "(" to the ")" before the last "=".
bool TagLine(const std::string& body, bool escaped, const std::string& algo, std::size_t digits, Line* out)
{
    const std::size_t eq = body.rfind('=');
    if (eq == std::string::npos)
        return false;
    const std::string hex = Squeezed(Trim(body.substr(eq + 1)));
    const std::string head = Trim(body.substr(0, eq));
    if (hex.empty() || head.empty() || head.back() != ')')
        return false;
    const std::size_t paren = head.find('(');
    if (paren == std::string::npos)
        return false;
    const std::string tag = Trim(head.substr(0, paren));
    // A tag is one word, never hex: "digest  a (b) = c" names a file.
    for (char c : tag) {
        if (IsSpace(c))
            return false;
    }
    if (IsHexRun(tag))
        return false;
    SetName(out, head.substr(paren + 1, head.size() - paren - 2), escaped);
    if (!tag.empty() && Canonical(tag) != algo)
        out->kind = Line::Other;
    else if (hex.size() == digits) {
        out->kind = Line::Digest;
        out->digest = hex;
    }
    return true;
}

// The digest alone, or first: "digest  name" (text mode), "digest *name"
// (binary mode, openssl -r), "digest name" (BSD -r), the digest perhaps in
// groups.
bool DigestFirst(const std::string& body, bool escaped, std::size_t digits, Line* out)
{
    std::string joined = Squeezed(body);
    std::size_t at = body.size();
    if (joined.size() != digits) {
        joined.clear();
        at = 0;
        while (at < body.size() && joined.size() < digits) {
            std::size_t end = at;
            while (end < body.size() && !IsSpace(body[end]))
                ++end;
            const std::string group = Squeezed(body.substr(at, end - at));
            if (group.empty())
                return false;
            joined += group;
            at = end;
            if (joined.size() < digits) {
                while (at < body.size() && IsSpace(body[at]))
                    ++at;
            }
        }
        if (joined.size() != digits)
            return false;
    }
    out->kind = Line::Digest;
    out->digest = joined;
    if (at + 1 < body.size()) {
        // One space, then the mode: a space (text), "*" (binary) or "^".
        std::size_t n = at + 1;
        if (body[n] == ' ' || body[n] == '*' || body[n] == '^')
            ++n;
        if (n < body.size())
            SetName(out, body.substr(n), escaped);
    }
    return true;
}

// "sha256:digest", "SHA-256: digest  name".
bool PrefixLine(const std::string& body, bool escaped, const std::string& algo, std::size_t digits, Line* out)
{
    const std::size_t colon = body.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string head = Canonical(Trim(body.substr(0, colon)));
    if (head.empty())
        return false; // "ab:cd:..." is a digest
    if (head != algo)
        out->kind = Line::Other;
    else
        DigestFirst(Trim(body.substr(colon + 1)), escaped, digits, out);
    return true;
}

// "name DIGEST" (SFV, as rhash --sfv writes it). A line with several
// digests after the name is not one.
bool SfvLine(const std::string& body, std::size_t digits, Line* out)
{
    std::size_t start = body.size();
    while (start > 0 && !IsSpace(body[start - 1]))
        --start;
    const std::string token = body.substr(start);
    const std::string name = Trim(body.substr(0, start));
    if (name.empty() || token.size() != digits || !IsHexRun(token))
        return false;
    std::size_t last = name.size();
    while (last > 0 && !IsSpace(name[last - 1]))
        --last;
    if (last > 0 && name.size() - last >= 8 && IsHexRun(name.substr(last)))
        return false;
    out->kind = Line::Digest;
    out->digest = Lower(token);
    SetName(out, name, false);
    return true;
}

Line ReadLine(const std::string& line, const std::string& algo, std::size_t digits)
{
    Line out;
    // The *sum tools start a line with a backslash when they escaped its name.
    const bool escaped = line[0] == '\\';
    const std::string body = escaped ? line.substr(1) : line;
    if (body.empty())
        return out;
    if (TagLine(body, escaped, algo, digits, &out) || PrefixLine(body, escaped, algo, digits, &out) ||
        DigestFirst(body, escaped, digits, &out))
        return out;
    SfvLine(body, digits, &out);
    return out;
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How closely a line's name stands for the hashed file: 0 not at all, 1
// by the file name alone, more for the whole path or a tail of it ("iso/a.iso"
// for /home/u/iso/a.iso), the longer the closer. A typed text is standard
// input to the tools.
std::size_t Closeness(std::string name, const std::string& hashedFile)
{
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.empty())
        return 0;
    if (hashedFile.empty())
        return name == "-" || name == "stdin" ? 1 : 0;
    const std::size_t n = name.size(), h = hashedFile.size();
    if (name == hashedFile ||
        (name[0] != '/' && h > n && hashedFile.compare(h - n, n, name) == 0 && hashedFile[h - n - 1] == '/'))
        return 1 + n;
    return FileName(name) == FileName(hashedFile) ? 1 : 0;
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
    const tqarith::AlgoInfo* a = tqarith::AlgoInfoByName(algo);
    return a ? a->hexDigits : 0;
}

FoundDigest FindDigest(const std::string& text, const std::string& algo, const std::string& hashedFile)
{
    FoundDigest found;
    const std::size_t digits = DigestDigits(algo);
    std::vector<Line> lines; // those with a digest of algo
    bool anyText = false;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string t = Trim(text.substr(at, end - at));
        at = end + 1;
        if (t.empty())
            continue;
        anyText = true;
        if (t[0] == '#' || t[0] == ';' || digits == 0)
            continue;
        Line line = ReadLine(t, algo, digits);
        if (line.kind == Line::Digest)
            lines.push_back(std::move(line));
    }
    if (!anyText)
        return found;
    found.kind = FoundDigest::NotADigest;
    if (lines.empty())
        return found;

    bool allSame = true;
    for (const Line& l : lines)
        allSame = allSame && l.digest == lines.front().digest;
    if (allSame) {
        found.kind = FoundDigest::Digest;
        found.digest = lines.front().digest;
        return found;
    }
    // Several digests: the line that names the hashed file most closely
    // decides, if it is alone or its equals agree.
    found.kind = FoundDigest::Several;
    std::size_t best = 0;
    const Line* chosen = nullptr;
    bool disagree = false;
    for (const Line& l : lines) {
        const std::size_t c = l.named ? Closeness(l.name, hashedFile) : 0;
        if (c == 0 || c < best)
            continue;
        if (c > best)
            disagree = false;
        else if (chosen->digest != l.digest)
            disagree = true;
        best = c;
        chosen = &l;
    }
    if (chosen && !disagree) {
        found.kind = FoundDigest::Digest;
        found.digest = chosen->digest;
    }
    found.fileNamed = disagree;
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
