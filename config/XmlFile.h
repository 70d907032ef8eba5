#pragma once
// One XML settings document seen as sections of keys with text values:
// <xmlRoot><SECTION><key>value</key>...</SECTION></xmlRoot>.
// Short-lived: construct, Open, read/write, Save, destroy.

#include <functional>
#include <memory>
#include <string>

namespace pugi { class xml_document; }

class CXMLFile {
public:
    // Shown when a file is not well-formed: (reason, caption).
    using ErrorHandler = std::function<void(const std::string& reason, const std::string& caption)>;
    static void SetErrorHandler(ErrorHandler handler);
    static const char* const kErrorCaption;

    CXMLFile();
    virtual ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    bool Open(const std::string& path);
    // status: 0 = found, -1 = not found (def returned).
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def, int* status = nullptr) const;
    int ReadInt(const std::string& section, const std::string& key, int def) const;
    // 0 = done, -2 = no document or element unavailable, -3 = text rejected.
    int WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool Save(const std::string& path);

    const std::string& FilePath() const { return filePath; }
    // True when Open found the file but could not parse it.
    bool ParseFailed() const { return parseFailed; }

private:
    std::unique_ptr<pugi::xml_document> doc;
    std::string filePath = "config.xml";
    std::string rootName;
    bool parseFailed = false;
};

// strtol-like: leading blanks, optional sign, digits; 0 without digits.
// Saturates at the int range.
int XmlTextToInt(const std::string& text);
