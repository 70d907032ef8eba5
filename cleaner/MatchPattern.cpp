#include "cleaner/MatchPattern.h"

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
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
            ++p;
            if (pc == '?' || FoldAscii(pc) == FoldAscii(c))
                continue;
            break; // retry from the character after the one that failed
        }
    }
}
