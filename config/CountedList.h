// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list kept in a settings file as a count key and one entry per index:
//   <section><countKey>n</countKey><entry 0>..</entry 0>...</section>
// entryKey names entry i: its key ("match00", "media000", "city01"), or the
// stem of a group of keys ("alarm01" for "alarm01.check", "alarm01.time",
// ...). The caller reads and writes what an entry holds; this keeps the
// count, its bounds and the indexes in one place, so every list of every
// settings file reads a hand-edited count the same way.
#include <cstddef>
#include <functional>
#include <string>

class CXMLFile;

struct CountedList {
    // How a hand-edited count is held to what the file can mean.
    enum class Bound {
        // 0..limit, and cut after the last entry the section holds
        // (CXMLFile::ReadCount): a count of two billion costs no more than
        // the entries there are. entryKey(i) is a key.
        Entries,
        // 0..limit only: an entry none of whose keys is there still counts
        // and reads as its defaults. Only for small limits.
        Limit,
    };
    using ReadEntry = std::function<void(const std::string& key)>;
    // Whether the item took the index (false: left out, no gap).
    using WriteEntry = std::function<bool(const std::string& key, std::size_t item)>;

    std::string section;
    std::string countKey;
    int def;                                        // the count when countKey is missing
    int limit;                                      // the most entries read
    std::function<std::string(int index)> entryKey; // index from 0
    Bound bound = Bound::Entries;

    // The number of entries to read, 0..limit.
    int Count(const CXMLFile& xml) const;
    // Calls readEntry with entryKey(i) for i = 0..Count()-1 in order, missing
    // entries included: skipping them or taking defaults is the reader's.
    void Read(const CXMLFile& xml, const ReadEntry& readEntry) const;
    // Offers the items 0..items-1 in order to writeEntry with the key of the
    // next index, which moves on when writeEntry returns true. Returns the
    // indexes used: the count to write. Keys of a longer earlier list stay
    // in the file; the count keeps them from being read.
    int WriteEntries(std::size_t items, const WriteEntry& writeEntry) const;
    // countKey = count, in decimal.
    void WriteCount(CXMLFile& xml, int count) const;
    // WriteEntries, then WriteCount with what it returned; returns that.
    int Write(CXMLFile& xml, std::size_t items, const WriteEntry& writeEntry) const;
};
