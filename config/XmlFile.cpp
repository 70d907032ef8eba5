#include "config/XmlFile.h"

#include <pugixml.hpp>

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

const char kDeclaration[] = "<?xml version=\"1.0\" ?>";

void printError(const std::string& reason, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), reason.c_str());
}

CXMLFile::ErrorHandler& errorHandler()
{
    static CXMLFile::ErrorHandler handler = printError;
    return handler;
}

bool fileReadable(const std::string& path)
{
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return regular;
}

bool readWhole(const std::string& path, std::string& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// "line L, column C" of a byte offset, as a user can find it in an editor.
std::string position(const std::string& text, size_t offset)
{
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// pugixml accepts some documents that are not well-formed XML. Returns an
// empty text when the raw document is acceptable, else the reason.
std::string checkReferences(const std::string& text)
{
    static const char* const known[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};
    size_t i = 0;
    while (i < text.size()) {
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
                while (j < text.size() && (hex ? std::isxdigit((unsigned char)text[j]) : std::isdigit((unsigned char)text[j])))
                    ++j;
                ok = j > start && j < text.size() && text[j] == ';';
            }
            if (!ok) {
                std::ostringstream s;
                s << "Reference to an undefined entity or a bare '&' at " << position(text, i);
                return s.str();
            }
        }
        ++i;
    }
    return {};
}

std::string structureProblem(const pugi::xml_document& doc)
{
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

bool validName(const std::string& name)
{
    if (name.empty())
        return false;
    auto start = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; };
    auto rest = [&](unsigned char c) { return start(c) || std::isdigit(c) || c == '-' || c == '.'; };
    if (!start(name[0]))
        return false;
    for (unsigned char c : name)
        if (!rest(c))
            return false;
    return true;
}

bool validText(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

std::string joinPath(const std::string& section, const std::string& key)
{
    std::string path = section;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + key;
}

// Keeps an unreadable settings file instead of overwriting it.
void keepAside(const std::string& path)
{
    std::string target = path + ".bad";
    for (int n = 1; n < 100 && ::access(target.c_str(), F_OK) == 0; ++n)
        target = path + ".bad." + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) == 0)
        std::fprintf(stderr, "korvex: kept the unreadable %s as %s\n", path.c_str(), target.c_str());
}

} // namespace

const char* const CXMLFile::kErrorCaption = "错误提示";

void CXMLFile::SetErrorHandler(ErrorHandler handler)
{
    errorHandler() = handler ? std::move(handler) : ErrorHandler(printError);
}

CXMLFile::CXMLFile() = default;
CXMLFile::~CXMLFile() = default;

bool CXMLFile::Open(const std::string& path)
{
    if (doc)
        return false;
    filePath = path;
    doc = std::make_unique<pugi::xml_document>();
    rootName = "xmlRoot";

    std::string reason;
    if (fileReadable(path)) {
        std::string raw;
        if (!readWhole(path, raw)) {
            reason = "The file " + path + " could not be read: " + std::strerror(errno);
        } else {
            pugi::xml_parse_result r = doc->load_buffer(raw.data(), raw.size(),
                                                       pugi::parse_default,
                                                       pugi::encoding_utf8);
            if (!r) {
                std::ostringstream s;
                s << r.description() << " at " << position(raw, size_t(r.offset));
                reason = s.str();
            } else {
                reason = checkReferences(raw);
                if (reason.empty())
                    reason = structureProblem(*doc);
            }
        }
    } else {
        std::string empty = std::string(kDeclaration) + "<" + rootName + "></" + rootName + ">";
        doc->load_string(empty.c_str());
    }
    if (reason.empty())
        return true;

    parseFailed = true;
    doc->reset();
    errorHandler()(reason + "\n" + path + "\nThe file is kept with the ending .bad; the defaults apply.",
                   kErrorCaption);
    return false;
}

std::string CXMLFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def, int* status) const
{
    if (status)
        *status = -1;
    if (!doc)
        return def;
    std::string query = "//" + joinPath(section, key);
    pugi::xpath_node found;
    try {
        found = doc->select_node(query.c_str());
    } catch (const pugi::xpath_exception&) {
        return def;
    }
    if (!found.node())
        return def;
    if (status)
        *status = 0;
    std::string text;
    for (const pugi::xpath_node& n : found.node().select_nodes(".//text()"))
        text += n.node().value();
    return text;
}

int CXMLFile::ReadInt(const std::string& section, const std::string& key, int def) const
{
    return XmlTextToInt(ReadString(section, key, std::to_string(def)));
}

int CXMLFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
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
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    if (!doc)
        return -2;
    pugi::xml_node cur = doc->document_element();
    if (!cur)
        return 0;
    for (const std::string& name : names) {
        if (!validName(name))
            return -2;
        pugi::xml_node next = cur.child(name.c_str());
        if (!next)
            next = cur.append_child(name.c_str());
        if (!next)
            return -2;
        cur = next;
    }
    if (!validText(value))
        return -3;
    while (cur.first_child())
        cur.remove_child(cur.first_child());
    if (!value.empty() && !cur.append_child(pugi::node_pcdata).set_value(value.c_str()))
        return -3;
    return 0;
}

bool CXMLFile::Save(const std::string& path)
{
    if (!doc)
        return false;

    std::ostringstream out;
    out << kDeclaration;
    if (doc->document_element())
        doc->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    else // nothing could be read: leave a fresh, readable file
        out << "<" << rootName << "></" << rootName << ">";
    out << "\n";
    const std::string data = out.str();

    // Write a temporary file beside the target and rename it over, so a crash
    // never leaves half a settings file.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644);
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && parseFailed && path == filePath && fileReadable(path))
        keepAside(path);
    if (ok && std::rename(name.data(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(name.data());
        return false;
    }
    parseFailed = false;
    filePath = path;
    return true;
}

int XmlTextToInt(const std::string& text)
{
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}
