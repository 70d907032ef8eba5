// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One XML settings document seen as sections of keys with text values:
// <xmlRoot><SECTION><key>value</key>...</SECTION></xmlRoot>.
// Short-lived: construct, Open, read/write, Save, destroy. Main thread only.
//
// What a caller may rely on:
// - Open reads only a regular file (a symbolic link to one is followed). It
//   never blocks on a named pipe or a device, and reads UTF-8, UTF-16 with a
//   byte-order mark and ISO-8859-1 (when declared).
// - A file that cannot be used is reported once per Open to the reporter
//   handed in, and the defaults apply (Open returns false, reads give their
//   defaults, writes go into a fresh document):
//   * not well-formed: a copy is kept beside it with the ending .bad (.bad.1,
//     .bad.2, ... when taken; a kept copy is never overwritten) and Save
//     replaces the file with the fresh document. When no copy can be made
//     (read-only folder, full disk) the file stays in place and Save leaves
//     it alone;
//   * not a regular file, or not readable: it stays in place and Save leaves
//     it alone.
// - Save writes UTF-8 whole through kx::AtomicFile: the file is whole or
//   untouched, a symbolic link stays a link (its target is replaced), the
//   file's mode is kept, and temporary files left by a save that was killed
//   midway are removed.
// - A read-only file, or one in a read-only folder, is left alone: Save
//   returns false and tells the reporter that changes cannot be saved, once
//   per file in a run (pages save the same file again and again).
// - Everything WriteString accepts reads back unchanged.

#include "config/XmlErrorReporter.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pugi {
class xml_document;
class xml_node;
struct xml_node_struct;
} // namespace pugi

class CXMLFile {
public:
    static const char* const kErrorCaption; // "错误提示"

    // reporter must outlive the object.
    explicit CXMLFile(IXmlErrorReporter& reporter);
    virtual ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // What the caller opens the file for, so that the report of an unusable
    // file says what happens: reading gets the defaults; saving writes the
    // settings in use (into a fresh file, when the broken one could be kept
    // aside) or, when the file stays in place, does not save them.
    enum class OpenFor { Reading, Saving };
    bool Open(const std::string& path, OpenFor purpose = OpenFor::Reading);
    // status: 0 = found, -1 = not found (def returned).
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def,
                           int* status = nullptr) const;
    int ReadInt(const std::string& section, const std::string& key, int def) const;
    // 0 = done, -2 = no document, or a name XML cannot hold (a leading digit,
    // punctuation, invalid UTF-8), -3 = text XML cannot hold (control
    // characters, invalid UTF-8). A refused write changes nothing.
    int WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Moves an existing key behind the last key of its section, value
    // unchanged (same-named keys of the section with it, in their order):
    // moving a file's keys in turn writes them in that order. False when the
    // key does not exist.
    bool MoveKeyToEnd(const std::string& section, const std::string& key);
    bool Save(const std::string& path);

    // The length of a list kept as a count key and one key per entry
    // (entryKey(0), entryKey(1), ...; "match%02d" and the like). The count
    // read (def when missing) is clamped to 0..limit, the data model's
    // limit, and cut after the last entry that exists, so a hand-edited
    // count costs no more than the entries there are. Read the entries
    // 0..result-1 after it, skipping missing ones (a gap longer than the
    // section's number of keys, at least 16, ends the list). CountedList
    // (config/CountedList.h) does both.
    int ReadCount(const std::string& section, const std::string& countKey, int def, int limit,
                  const std::function<std::string(int)>& entryKey) const;

    const std::string& FilePath() const { return filePath; }
    // True when Open found a file it could not use (until a Save replaces it).
    bool ParseFailed() const { return state != State::Usable; }

private:
    enum class State { Usable, BrokenKept, LeftInPlace };

    pugi::xml_node_struct* findKey(const std::string& section, const std::string& key) const;
    pugi::xml_node_struct* childNamed(pugi::xml_node_struct* parent, const std::string& name);
    void forgetIndexes();
    void startEmpty();
    void reportUnusable(const std::string& why, State what);

    IXmlErrorReporter& reporter;
    std::unique_ptr<pugi::xml_document> doc;
    std::string filePath = "config.xml";
    std::string rootName;
    State state = State::Usable;
    // "parent\nkey" -> the first such element in document order; built on the
    // first read after the tree changed, so reading n keys costs O(n).
    mutable std::unordered_map<std::string, pugi::xml_node_struct*> keyIndex;
    mutable bool keyIndexValid = false;
    // (parent, name) -> its first child element of that name, for writes;
    // filled one parent at a time, so writing n keys costs O(n).
    std::unordered_map<std::string, pugi::xml_node_struct*> childIndex;
    std::unordered_set<pugi::xml_node_struct*> indexedParents;
};

// strtol-like: leading blanks, optional sign, digits; 0 without digits.
// Saturates at the int range.
int XmlTextToInt(const std::string& text);
