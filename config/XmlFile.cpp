// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/XmlFile.h"

#include "core/AtomicFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Loads an XML settings file into a pugixml tree, answers reads and writes by section and key, and
// writes the tree back. On opening, the bytes pass through a size and file type check, conversion
// to UTF-8, the parser and two further checks; a failure at any stage leaves an empty document and
// a state that decides whether a later save may replace the file. Reads and writes each use an
// index filled on demand. Both indexes hold raw node pointers, so a change that frees or reorders
// elements must drop them. Open comes first and works once per object.
const char kDeclaration[] = "<?xml version=\"1.0\" ?>";
// Far beyond any settings file (50,000 list entries take 2 MB); a larger one
// (a sparse file, say) would only exhaust memory.
const off_t kMaxFileSize = off_t(64) << 20;

// ---- UTF-8 and XML characters ---------------------------------------------

// Decodes the code point at text[i] and moves i past it. False for anything
// that is not well-formed UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
bool nextCodePoint(const std::string& text, size_t& i, char32_t& cp)
{
    // The lead byte gives the length and the first bits, and each following byte adds six more. E2
    // 82 AC starts with cp = 0x2, becomes 0x82, then 0x20AC. On failure i stays where it was, but
    // cp may hold a partial value.
    const unsigned char c = text[i];
    int extra;
    char32_t min;
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and F5 and
    // above because they would pass U+10FFFF.
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
        return false;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (i + size_t(extra) >= text.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = text[i + k];
        if ((t & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (t & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below the
    // minimum of 0x800 for three bytes, and ED A0 80 decodes to the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += size_t(extra) + 1;
    return true;
}

// Does no checking of its own: the caller must pass a code point that is neither a surrogate nor
// beyond U+10FFFF. fromUtf16 refuses unpaired surrogates first, and Latin-1 bytes end at 0xFF.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The Name production of XML 1.0 (fifth edition).
bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An empty name is refused, and so is one with a space or a slash, since neither character is in
// the ranges above. "item1" passes, "1item" fails on its first character.
bool validName(const std::string& name)
{
    if (name.empty())
        return false;
    size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        char32_t c;
        if (!nextCodePoint(name, i, c) || !(first ? isNameStart(c) : isNameChar(c)))
            return false;
        first = false;
    }
    return true;
}

// The Char production: what an XML 1.0 document may hold as text.
bool validText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        if (!nextCodePoint(text, i, c))
            return false;
        // Of the control characters below 0x20 only tab, line feed and carriage return pass, so a
        // zero byte is refused too. Surrogates need no test here because nextCodePoint has already
        // rejected them.
        if (c < 0x20 ? (c != '\t' && c != '\n' && c != '\r') : (c == 0xFFFE || c == 0xFFFF))
            return false;
    }
    return true;
}

// A name that an XPath step reads as a plain name test, so that "//a/b" can
// be answered from the index.
bool plainName(const std::string& name)
{
    // A colon is valid in an XML name, but XPath reads what stands before it as a namespace
    // prefix, so such names go the XPath way in findKey.
    return validName(name) && name.find(':') == std::string::npos;
}

// ---- reading the file -----------------------------------------------------

struct FileContent {
    // Missing is no error: Open starts an empty document and returns true. Unusable comes with a
    // reason in why and with empty bytes. With Read, bytes holds the whole file, which may be
    // empty.
    enum Kind { Missing, Unusable, Read } kind = Missing;
    std::string bytes;
    std::string why; // Unusable: the reason
    mode_t mode = 0644;
};

const char* kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// Opens without blocking (a pipe without a writer would wait for one) and
// reads only a regular file: a pipe or a device could stall or never end.
FileContent readSettingsFile(const std::string& path)
{
    FileContent file;
    // An empty path counts as a missing file, so no report is made.
    if (path.empty())
        return file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT and ENOTDIR mean that nothing exists at the path, which also covers a symbolic
        // link whose target is gone. Any other error, such as a refused permission, means a file
        // may be there that must not be overwritten.
        if (errno != ENOENT && errno != ENOTDIR) {
            file.kind = FileContent::Unusable;
            file.why = std::string("The settings file could not be opened: ") + std::strerror(errno) + ".";
        }
        return file;
    }
    struct stat st;
    // Set before the checks so that each way out below counts as unusable, except the one that
    // reaches the end of the file.
    file.kind = FileContent::Unusable;
    // The checks use the open descriptor rather than the path, so they describe the very file that
    // is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        file.why = std::string("The settings file could not be read: ") + std::strerror(errno) + ".";
    } else if (!S_ISREG(st.st_mode)) {
        file.why = std::string("The settings file is ") + kindOfFile(st.st_mode) + ", not a regular file.";
    } else if (st.st_size > kMaxFileSize) {
        file.why = "The settings file is too large (" + std::to_string(st.st_size) + " bytes; at most " +
                   std::to_string(kMaxFileSize) + " are read).";
    } else {
        // Keeps the permission bits without the file type, so that Open can hand them on for the
        // copy of a broken file.
        file.mode = st.st_mode & 07777;
        file.bytes.reserve(size_t(std::max<off_t>(st.st_size, 0)));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // The size from fstat is only a snapshot, so the limit is tested again before each
            // block is appended. The bytes read so far are dropped, as half a file must not be
            // parsed.
            if (n > 0 && file.bytes.size() + size_t(n) > size_t(kMaxFileSize)) {
                file.why = "The settings file is too large (it grows while it is read).";
                file.bytes.clear();
                break;
            } else if (n > 0) {
                file.bytes.append(buf, size_t(n));
            } else if (n == 0) {
                file.kind = FileContent::Read;
                break;
            } else if (errno != EINTR) {
                // A read interrupted by a signal (EINTR) matches no branch and is simply tried
                // again.
                file.why = std::string("The settings file could not be read: ") + std::strerror(errno) + ".";
                file.bytes.clear();
                break;
            }
        }
    }
    ::close(fd);
    return file;
}

// ---- encodings ------------------------------------------------------------

bool sameText(const std::string& a, const char* b)
{
    // Equal lengths are required first, so "UTF-8x" does not pass as "UTF-8". The casts matter:
    // toupper is undefined for negative char values, which bytes from 0x80 up can be.
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i]))
            return false;
    return true;
}

// The encoding named in the XML declaration at the start of text, or "".
std::string declaredEncoding(const std::string& text)
{
    // The blank after "<?xml" tells the declaration from other processing instructions such as
    // "<?xml-stylesheet".
    if (text.compare(0, 5, "<?xml") != 0 || text.size() < 6 || !std::isspace((unsigned char)text[5]))
        return {};
    const size_t end = text.find("?>");
    const size_t at = text.find("encoding", 5);
    // A match past the closing "?>" belongs to the document's content and does not count.
    if (end == std::string::npos || at == std::string::npos || at > end)
        return {};
    size_t i = at + 8;
    while (i < end && std::isspace((unsigned char)text[i]))
        ++i;
    if (i >= end || text[i] != '=')
        return {};
    ++i;
    while (i < end && std::isspace((unsigned char)text[i]))
        ++i;
    if (i >= end || (text[i] != '"' && text[i] != '\''))
        return {};
    // The value ends at the same kind of quote that opened it. For encoding='UTF-8' the result is
    // UTF-8 without the quotes.
    const size_t close = text.find(text[i], i + 1);
    if (close == std::string::npos || close > end)
        return {};
    return text.substr(i + 1, close - i - 1);
}

bool isLatin1(const std::string& name)
{
    for (const char* alias : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "ISO_8859-1:1987", "LATIN1", "LATIN-1", "L1",
                              "IBM819", "CP819", "iso-ir-100", "csISOLatin1"})
        if (sameText(name, alias))
            return true;
    return false;
}

bool isUtf8(const std::string& name)
{
    // An empty name means that nothing is declared, and XML then takes UTF-8. ASCII needs no
    // conversion because it is a subset of UTF-8.
    return name.empty() || sameText(name, "UTF-8") || sameText(name, "UTF8") || sameText(name, "US-ASCII") ||
           sameText(name, "ASCII");
}

bool isUtf16(const std::string& name)
{
    // Empty is accepted because the byte-order mark has already settled the encoding. The byte
    // order named is not compared with the mark, and the mark decides.
    return name.empty() || sameText(name, "UTF-16") || sameText(name, "UTF-16LE") || sameText(name, "UTF-16BE");
}

// UTF-16 after its byte-order mark. Empty reason when well-formed.
std::string fromUtf16(const std::string& raw, bool bigEndian, std::string& out)
{
    // With an even size established here, unit(i) can read two bytes at each even offset below the
    // size.
    if (raw.size() % 2 != 0)
        return "The UTF-16 text ends in half a character.";
    auto unit = [&](size_t i) {
        const unsigned char a = raw[i], b = raw[i + 1];
        return char32_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    out.reserve(raw.size());
    // Starts at 2 to step over the byte-order mark.
    for (size_t i = 2; i < raw.size(); i += 2) {
        char32_t c = unit(i);
        // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. If no partner follows, c stays a surrogate and the test below
        // refuses it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < raw.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return "Invalid UTF-16 (an unpaired surrogate) at byte " + std::to_string(i) + ".";
        appendUtf8(out, c);
    }
    return {};
}

// The document as UTF-8, whatever encoding XML allows it to be in; empty
// reason when it could be converted.
std::string toUtf8(const std::string& raw, std::string& out)
{
    auto starts = [&](const char* bom, size_t n) { return raw.size() >= n && raw.compare(0, n, bom, n) == 0; };
    std::string reason;
    // The byte-order marks are tested before any declaration is read, because declaredEncoding
    // looks for single-byte text and finds none in UTF-16. There the check of the declared name
    // has to wait until the text is converted.
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        reason = fromUtf16(raw, raw[0] == '\xFE', out);
        if (reason.empty() && !isUtf16(declaredEncoding(out)))
            reason = "The file starts with a UTF-16 byte-order mark but declares the encoding \"" +
                     declaredEncoding(out) + "\".";
        return reason;
    }
    if (starts("\xEF\xBB\xBF", 3)) {
        out = raw.substr(3);
        const std::string declared = declaredEncoding(out);
        if (!isUtf8(declared))
            reason = "The file starts with a UTF-8 byte-order mark but declares the encoding \"" + declared + "\".";
        return reason;
    }
    const std::string declared = declaredEncoding(raw);
    // This test must come before isUtf16: both accept an empty name, and a file with neither mark
    // nor declaration has to be taken as UTF-8.
    if (isUtf8(declared)) {
        out = raw;
    } else if (isLatin1(declared)) {
        out.reserve(raw.size() + raw.size() / 8);
        // Latin-1 byte values equal their Unicode code points, so each byte is encoded directly:
        // E9 becomes C3 A9. The loop variable must be unsigned, or bytes from 0x80 up would turn
        // into huge code points.
        for (unsigned char c : raw)
            appendUtf8(out, c);
    } else if (isUtf16(declared)) {
        // Without the mark the byte order is unknown. The declaration could also be read as single
        // bytes, which UTF-16 text would not allow.
        reason = "The file declares the encoding \"" + declared + "\" but has no byte-order mark.";
    } else {
        reason = "The encoding \"" + declared + "\" is not supported (UTF-8, UTF-16 and ISO-8859-1 are).";
    }
    return reason;
}

// ---- well-formedness beyond what pugixml checks ----------------------------

// "line L, column C" of a byte offset, as a user finds it in an editor.
std::string position(const std::string& text, size_t offset)
{
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((text[i] & 0xC0) != 0x80) { // a character, not the tail of one
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// pugixml accepts some documents that are not well-formed XML. Returns an
// empty text when the raw document is acceptable, else the reason.
std::string checkReferences(const std::string& text)
{
    // The semicolon is part of each entry, so "&lt" without one is not accepted.
    static const char* const known[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};
    size_t i = 0;
    while (i < text.size()) {
        // Inside comments, CDATA sections and processing instructions an '&' is plain text, so
        // these are skipped whole. One that is never closed skips to the end of the text.
        if (text.compare(i, 4, "<!--") == 0) {
            size_t end = text.find("-->", i + 4);
            i = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            size_t end = text.find("]]>", i + 9);
            i = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0) {
            size_t end = text.find("?>", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (text[i] == '&') {
            bool ok = false;
            for (const char* k : known)
                if (text.compare(i + 1, std::strlen(k), k) == 0)
                    ok = true;
            if (!ok && i + 1 < text.size() && text[i + 1] == '#') {
                size_t j = i + 2;
                bool hex = j < text.size() && text[j] == 'x';
                if (hex)
                    ++j;
                size_t start = j;
                while (j < text.size() &&
                       (hex ? std::isxdigit((unsigned char)text[j]) : std::isdigit((unsigned char)text[j])))
                    ++j;
                // At least one digit and the closing semicolon are required: "&#65;" and "&#x41;"
                // pass, "&#;" and "&#x;" do not.
                ok = j > start && j < text.size() && text[j] == ';';
            }
            if (!ok)
                return "Reference to an undefined entity or a bare '&' at " + position(text, i);
        }
        ++i;
    }
    return {};
}

std::string structureProblem(const pugi::xml_document& doc)
{
    // Comments and processing instructions beside the root are allowed and not counted.
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            ++roots;
        else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            return "Text is not allowed outside the root element.";
    }
    if (roots == 0)
        return "The document has no root element.";
    if (roots > 1)
        return "Only one top level element is allowed in an XML document.";
    return {};
}

// Fills doc from the file's bytes; empty when it is a well-formed document.
std::string parseDocument(pugi::xml_document& doc, const std::string& raw)
{
    // From here on everything works on the converted text, so the positions in messages count
    // characters of that text, without a byte-order mark.
    std::string text;
    std::string reason = toUtf8(raw, text);
    if (!reason.empty())
        return reason;
    // A value of spaces only is kept: it is what was written.
    const pugi::xml_parse_result r = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!r)
        return std::string(r.description()) + " at " + position(text, size_t(r.offset));
    // Runs on the text rather than the tree, because pugixml leaves an unknown reference in the
    // value as plain characters, where it looks the same as a properly escaped one.
    reason = checkReferences(text);
    if (reason.empty())
        reason = structureProblem(doc);
    return reason;
}

std::string joinPath(const std::string& section, const std::string& key)
{
    // A trailing slash on the section makes no difference: "A" and "A/" with key "k" both give
    // "A/k".
    std::string path = section;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + key;
}

// All character data inside an element, in document order.
std::string textOf(pugi::xml_node top)
{
    // Walks the tree without recursion, so deep nesting costs no stack. The climb stops at top,
    // which keeps text of the following siblings out of the result. An element without text gives
    // an empty string.
    std::string text;
    pugi::xml_node n = top.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return text;
}

} // namespace

const char* const CXMLFile::kErrorCaption = "错误提示";

CXMLFile::CXMLFile(IXmlErrorReporter& r) : reporter(r) {}
CXMLFile::~CXMLFile() = default;

// Replaces whatever doc holds, including the partial tree of a failed parse. The old nodes are
// freed, so the indexes have to go with them.
void CXMLFile::startEmpty()
{
    const std::string empty = std::string(kDeclaration) + "<" + rootName + "></" + rootName + ">";
    doc->load_string(empty.c_str());
    forgetIndexes();
}

// indexedParents and childIndex must be emptied together: a parent still marked as indexed but
// without entries would look childless, and childNamed would let WriteString create duplicates.
// The key index is only marked stale and is cleared when findKey rebuilds it.
void CXMLFile::forgetIndexes()
{
    keyIndexValid = false;
    childIndex.clear();
    indexedParents.clear();
}

void CXMLFile::reportUnusable(const std::string& text, State what)
{
    // The state is set before the reporter runs, so ParseFailed is already true while the report
    // is shown.
    state = what;
    reporter.ReportXmlError(text, kErrorCaption);
}

bool CXMLFile::Open(const std::string& path, OpenFor purpose)
{
    const bool saving = purpose == OpenFor::Saving;
    const std::string staysOutcome = saving ? "the settings in use are not saved." : "the defaults apply.";
    // A second Open on the same object does nothing and reports nothing.
    if (doc)
        return false;
    // Path and document are set before the file is read, so reads, writes and Save work on an
    // object whose Open returned false.
    filePath = path;
    doc = std::make_unique<pugi::xml_document>();
    rootName = "xmlRoot";
    forgetIndexes();

    const FileContent file = readSettingsFile(path);
    if (file.kind == FileContent::Missing) {
        startEmpty();
        return true;
    }
    if (file.kind == FileContent::Unusable) {
        startEmpty();
        reportUnusable(file.why + "\n" + path + "\nIt stays in place and is not overwritten; " + staysOutcome,
                       State::LeftInPlace);
        return false;
    }
    const std::string reason = parseDocument(*doc, file.bytes);
    if (reason.empty())
        return true;

    // Writes from here on go into a fresh document, so a save still holds
    // what the program wrote.
    startEmpty();
    // The copy is made from the bytes already in memory, so it holds exactly what failed to parse.
    // An empty name returned means that no copy exists; the state then becomes LeftInPlace, which
    // keeps Save off the only remaining original.
    kx::AtomicFile copy(path);
    const std::string kept = copy.KeepBadCopy(file.bytes, file.mode);
    if (!kept.empty())
        reportUnusable(reason + "\n" + path + "\nThe file is kept with the ending .bad as " + kept +
                           (saving ? "; the settings in use are written to a new file." : "; the defaults apply."),
                       State::BrokenKept);
    else
        reportUnusable(reason + "\n" + path + "\nNo copy of it could be made (" + copy.Error() +
                           "), so it stays in place and is not overwritten; " + staysOutcome,
                       State::LeftInPlace);
    return false;
}

pugi::xml_node_struct* CXMLFile::findKey(const std::string& section, const std::string& key) const
{
    if (!doc)
        return nullptr;
    std::string parent = section;
    if (!parent.empty() && parent.back() == '/')
        parent.pop_back();
    // A section such as "A/B" contains a slash, is no plain name and goes to the XPath query
    // below.
    if (plainName(parent) && plainName(key)) {
        if (!keyIndexValid) {
            // Document order, so the first match wins as in "//parent/key".
            keyIndex.clear();
            pugi::xml_node n = doc->document_element();
            while (n) {
                // emplace keeps the entry already there, which makes the first match win. The line
                // feed cannot occur in a name, so parent and key never run together. The root is
                // not entered as a key, since its parent is the document.
                if (n.type() == pugi::node_element && n.parent().type() == pugi::node_element)
                    keyIndex.emplace(std::string(n.parent().name()) + '\n' + n.name(), n.internal_object());
                if (n.first_child()) {
                    n = n.first_child();
                    continue;
                }
                while (n && !n.next_sibling())
                    n = n.parent();
                if (n)
                    n = n.next_sibling();
            }
            keyIndexValid = true;
        }
        const auto it = keyIndex.find(parent + '\n' + key);
        return it == keyIndex.end() ? nullptr : it->second;
    }
    // Deeper paths ("A/B") take the query as it is written.
    const std::string query = "//" + joinPath(section, key);
    // Names that do not form a valid query, for example ones with spaces, make pugixml throw. The
    // key then counts as not found.
    try {
        return doc->select_node(query.c_str()).node().internal_object();
    } catch (const pugi::xpath_exception&) {
        return nullptr;
    }
}

pugi::xml_node_struct* CXMLFile::childNamed(pugi::xml_node_struct* parent, const std::string& name)
{
    // The bytes of the pointer serve as a prefix of fixed length, so the same name under two
    // parents gives two different entries.
    const std::string prefix(reinterpret_cast<const char*>(&parent), sizeof parent);
    // insert reports true only the first time a parent is seen, so its children are listed once.
    // Among children of the same name emplace keeps the first.
    if (indexedParents.insert(parent).second) {
        for (pugi::xml_node c = pugi::xml_node(parent).first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                childIndex.emplace(prefix + c.name(), c.internal_object());
    }
    const auto it = childIndex.find(prefix + name);
    return it == childIndex.end() ? nullptr : it->second;
}

std::string CXMLFile::ReadString(const std::string& section, const std::string& key, const std::string& def,
                                 int* status) const
{
    const pugi::xml_node found(findKey(section, key));
    // Tells a key that exists with an empty value (0) from a missing one (-1), which the returned
    // text alone cannot do when def is empty.
    if (status)
        *status = found ? 0 : -1;
    return found ? textOf(found) : def;
}

int CXMLFile::ReadInt(const std::string& section, const std::string& key, int def) const
{
    // The default passes through the same conversion as text. A key that exists without a number
    // in it gives 0, not def.
    return XmlTextToInt(ReadString(section, key, std::to_string(def)));
}

int CXMLFile::ReadCount(const std::string& section, const std::string& countKey, int def, int limit,
                        const std::function<std::string(int)>& entryKey) const
{
    // The inner max keeps the upper bound from falling below 0, because std::clamp requires its
    // bounds in order.
    const int count = std::clamp(ReadInt(section, countKey, def), 0, std::max(limit, 0));
    // A missing entry is a gap the reader skips, but the section cannot hold
    // more entries than it has keys, nor gaps longer than that many: past
    // either the count is a hand edit and stops costing time.
    int keys = 0;
    if (doc) {
        std::string name = section;
        if (!name.empty() && name.back() == '/')
            name.pop_back();
        pugi::xml_node node;
        try {
            node = doc->select_node(("//" + name).c_str()).node();
        } catch (const pugi::xpath_exception&) {
        }
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            keys += c.type() == pugi::node_element;
    }
    // With a count of 50 and a section holding the count key and the entries 0, 1 and 3, keys is 4
    // and maxGap 16. After entry 3 end is 4, the search gives up at i = 20, and the result is 4.
    // Without a document or section keys stays 0 and so does the result.
    const int maxGap = std::max(keys, 16);
    int found = 0, end = 0;
    for (int i = 0; i < count && found < keys && i - end < maxGap; ++i)
        if (findKey(section, entryKey(i))) {
            ++found;
            end = i + 1;
        }
    return end;
}

int CXMLFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Blanks in section and key become underscores, so "My List" is stored as My_List. An empty
    // key leaves a trailing slash, which is removed, and the write then addresses the section
    // element itself.
    std::string path = joinPath(section, key);
    for (char& c : path)
        if (c == ' ')
            c = '_';
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        // In the last round slash is npos and the length is larger than what is left, so substr
        // takes the rest. "A/B/k" gives A, B and k; a doubled slash gives an empty name, which
        // validName refuses.
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    if (!doc)
        return -2;
    // Everything is checked before anything is created: a refused write
    // leaves no empty element behind.
    for (const std::string& name : names)
        if (!validName(name))
            return -2;
    if (!validText(value))
        return -3;
    pugi::xml_node cur = doc->document_element();
    if (!cur)
        return 0;
    for (const std::string& name : names) {
        // Each name is looked up only among the direct children of the element reached so far,
        // starting below the root. Missing levels are created on the way.
        pugi::xml_node next(childNamed(cur.internal_object(), name));
        if (!next) {
            next = cur.append_child(name.c_str());
            if (!next)
                return -2;
            const pugi::xml_node_struct* parent = cur.internal_object();
            // childNamed has already marked this parent as indexed and will not list its children
            // again, so the new element must be entered here. Otherwise the next write of the same
            // key would add a second one.
            childIndex.emplace(std::string(reinterpret_cast<const char*>(&parent), sizeof parent) + name,
                               next.internal_object());
            keyIndexValid = false;
        }
        cur = next;
    }
    while (pugi::xml_node child = cur.first_child()) {
        // Removing an element frees it and all below it, and the indexes may point there. Removing
        // text leaves them valid, as they hold elements only and cur itself stays.
        if (child.type() == pugi::node_element)
            forgetIndexes();
        cur.remove_child(child);
    }
    // An empty value gets no text node; textOf then returns an empty string, so it reads back the
    // same.
    if (!value.empty() && !cur.append_child(pugi::node_pcdata).set_value(value.c_str()))
        return -3;
    return 0;
}

bool CXMLFile::MoveKeyToEnd(const std::string& section, const std::string& key)
{
    const pugi::xml_node found(findKey(section, key));
    if (!found)
        return false;
    // Same-named keys of the section move together, in their order, so the
    // one read stays the one read.
    pugi::xml_node parent = found.parent();
    // The nodes are collected first because moving one changes the sibling chain that the loop
    // follows.
    std::vector<pugi::xml_node> same;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(c.name(), found.name()) == 0)
            same.push_back(c);
    for (pugi::xml_node& n : same)
        parent.append_move(n);
    // Moving frees nothing, but the indexes record the first match in document order, and that
    // order has just changed.
    forgetIndexes();
    return true;
}

bool CXMLFile::Save(const std::string& path)
{
    if (!doc)
        return false;
    // Guards the file that Open could neither use nor copy. Only that path is refused: saving
    // under another one goes ahead and, on success, ends this state.
    if (state == State::LeftInPlace && path == filePath)
        return false;
    // The whole text is built in memory first, because AtomicFile takes the finished bytes and
    // compares them with what the file holds.
    std::ostringstream out;
    out << kDeclaration;
    // The declaration is already written above, so pugixml is told to leave out its own.
    // format_raw adds no indentation or line breaks, which would otherwise come back as text.
    if (doc->document_element())
        doc->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    else
        out << "<" << rootName << "></" << rootName << ">";
    out << "\n";
    // A carriage return written raw would read back as a line feed. Only
    // written values can hold one (reading turns them into line feeds).
    std::string data;
    for (char c : out.str()) {
        if (c == '\r')
            data += "&#13;";
        else
            data += c;
    }

    // Every page saves what it read at start and at exit: a file that
    // already holds these bytes is left untouched.
    kx::AtomicFile file(path);
    switch (file.Write(data)) {
    case kx::AtomicFile::Result::Written:
    case kx::AtomicFile::Result::Unchanged:
        // Success makes path the current file and clears a failed Open, so ParseFailed turns
        // false. The failure branches leave state and filePath as they were.
        state = State::Usable;
        filePath = path;
        return true;
    case kx::AtomicFile::Result::ReadOnlyFile:
        reporter.ReportXmlError("The settings file is read-only, so changes cannot be saved.\n" + path +
                                    "\nIt is left as it is.",
                                kErrorCaption);
        return false;
    case kx::AtomicFile::Result::ReadOnlyFolder:
        reporter.ReportXmlError("The folder of the settings file is read-only, so changes cannot be saved.\n" + path +
                                    "\nNothing is written there.",
                                kErrorCaption);
        return false;
    // These two return false without a report, so the return value is the caller's only sign.
    case kx::AtomicFile::Result::NotAFile: // never replace a folder, a pipe or a device
    case kx::AtomicFile::Result::Failed: break;
    }
    return false;
}

int XmlTextToInt(const std::string& text)
{
    errno = 0;
    // strtol stops at the first character that does not fit: "12abc" gives 12, and an empty text
    // gives 0. Beyond the range of long it returns the nearest limit, and the comparisons below
    // bring that into the range of int where long is wider.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}
