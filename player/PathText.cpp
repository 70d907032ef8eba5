// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PathText.h"

#include <cstdio>
#include <cstring>

namespace kx {

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8Length(const std::string& s, size_t i)
{
    // Bytes are read as unsigned, because a plain char may be signed and a byte such as 0xE9 would
    // then compare as negative.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    unsigned min;
    unsigned cp;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        // Each lead byte gives the length, the smallest value that length may encode, and the
        // first bits of the value. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9,
        // which is above min 0x80, so the length is 2.
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or anything from 0xF8 up cannot start a sequence.
        return 0;
    }
    // Must come before the loop, which reads up to s[i + n - 1]; a sequence cut off by the end of
    // the string counts as invalid.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // C0 AF, for instance, decodes to 0x2F, which is below min 0x80, so this overlong slash is
    // refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void Hex(std::string& out, unsigned char c)
{
    char text[8];
    // Writes four characters and the terminator, which fit in text.
    std::snprintf(text, sizeof text, "\\x%02X", c);
    out += text;
}

const char kUriPrefix[] = "file://";

bool PlainText(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        const size_t n = Utf8Length(s, i);
        if (n == 0)
            return false;
        // Steps over the whole sequence, so its continuation bytes are not tested as lead bytes.
        i += n;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PathToStore(const std::string& path)
{
    // A plain path that itself begins with the prefix is encoded too; kept as it is, StoredPath
    // would strip the prefix and decode its percent signs.
    if (PlainText(path) && path.rfind(kUriPrefix, 0) != 0)
        return path;
    std::string out = kUriPrefix;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          std::strchr("/-._~", c) != nullptr;
        // strchr also finds the terminating zero of its set, so a zero byte passes as keep and has
        // to be ruled out here.
        if (keep && c != 0) {
            out += char(c);
        } else {
            // Holds exactly "%E9" and its terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string StoredPath(const std::string& text)
{
    if (text.rfind(kUriPrefix, 0) != 0)
        return text;
    std::string out;
    for (size_t i = std::strlen(kUriPrefix); i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal; a stray percent sign, or "%4" at the end, is
        // copied literally.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // For "%E9" this is 14 * 16 + 9 = 233, the original byte.
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DisplayPath(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            // Doubled so that a real backslash followed by n does not read like an escaped line
            // break.
            out += "\\\\";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            Hex(out, c);
            ++i;
        } else if (const size_t n = Utf8Length(bytes, i)) {
            out.append(bytes, i, n);
            i += n;
        } else {
            // Only this one byte is escaped; the scan resumes at the next, so valid text after a
            // bad byte still shows normally.
            Hex(out, c);
            ++i;
        }
    }
    return out;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReasonWithoutPath(const std::string& message, const std::string& path)
{
    if (path.empty())
        return message;
    const std::string mark = path + ": ";
    const auto at = message.find(mark);
    // When nothing follows the mark, the whole message is kept rather than an empty reason.
    if (at == std::string::npos || at + mark.size() >= message.size())
        return message;
    return message.substr(at + mark.size());
}

std::string SkipText(int count, const std::string& lastPath, const std::string& reason)
{
    const std::string name = DisplayPath(BaseName(lastPath));
    if (count <= 1)
        return "Skipped " + name + ": " + reason;
    return "Skipped " + std::to_string(count) + " files; " + name + ": " + reason;
}

} // namespace kx
