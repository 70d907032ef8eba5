// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/MatchPattern.h"

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Length of the valid UTF-8 sequence at p (1 to 4), or 1 when the bytes
// there are not one: a name that is not valid UTF-8 is matched byte by byte.
inline int CharLength(const unsigned char* p)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    auto cont = [p](int i) { return (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 1;
    if (c >= 0xE0 && c <= 0xEF) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        if (!cont(1) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F))
            return 1;
        return cont(2) ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
            return 1;
        return cont(2) && cont(3) ? 4 : 1;
    }
    return 1;
}

} // namespace

std::vector<std::string> SplitPatterns(const std::string& matchText)
{
    std::vector<std::string> patterns;
    std::string::size_type pos = 0;
    const std::string::size_type end = matchText.size();
    while (pos < end) {
        std::string::size_type semi = matchText.find(';', pos);
        if (semi == std::string::npos)
            semi = end;
        std::string::size_type first = pos;
        std::string::size_type last = semi;
        while (first < last && matchText[first] == ' ')
            ++first;
        while (last > first && matchText[last - 1] == ' ')
            --last;
        if (first < last) {
            std::string piece = matchText.substr(first, last - first);
            bool repeated = false;
            for (const std::string& known : patterns) {
                if (known == piece) {
                    repeated = true;
                    break;
                }
            }
            if (!repeated)
                patterns.push_back(std::move(piece));
        }
        pos = semi + 1;
    }
    return patterns;
}

bool MatchPattern(const char* pattern, const char* path)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
    for (;;) {
        // One attempt: the pattern restarts, the path stays where it is.
        const unsigned char* q = reinterpret_cast<const unsigned char*>(pattern);
        for (;;) {
            const unsigned char pc = *q;
            if (pc == 0)
                return true;
            ++q;
            if (pc == '*') {
                if (*q == 0)
                    return true;
                // The first place the rest matches decides; no other split.
                return MatchPattern(reinterpret_cast<const char*>(q),
                                    reinterpret_cast<const char*>(p));
            }
            const unsigned char c = *p;
            if (c == 0)
                return false; // "?" needs a character, and nothing equals the end
            if (pc == '?') {
                p += CharLength(p);
                continue;
            }
            ++p;
            if (FoldAscii(pc) == FoldAscii(c))
                continue;
            break; // retry from the character after the one that failed
        }
    }
}
