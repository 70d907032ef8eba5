// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CountedList.h"

#include "config/XmlFile.h"

#include <algorithm>

// Reading first bounds the stored count and then walks that many indexes, while writing hands out
// the indexes first and stores the number used as the count.
int CountedList::Count(const CXMLFile& xml) const
{
    if (bound == Bound::Entries)
        return xml.ReadCount(section, countKey, def, limit, entryKey);
    // A negative limit is raised to 0, since std::clamp needs an upper bound not below the lower
    // one.
    return std::clamp(xml.ReadInt(section, countKey, def), 0, std::max(limit, 0));
}

void CountedList::Read(const CXMLFile& xml, const ReadEntry& readEntry) const
{
    const int count = Count(xml);
    for (int i = 0; i < count; ++i)
        readEntry(entryKey(i));
}

int CountedList::WriteEntries(std::size_t items, const WriteEntry& writeEntry) const
{
    int used = 0;
    // With three items and the second refused, the third gets entryKey(1) and the result is 2.
    for (std::size_t item = 0; item < items; ++item)
        if (writeEntry(entryKey(used), item))
            ++used;
    return used;
}

void CountedList::WriteCount(CXMLFile& xml, int count) const
{
    xml.WriteString(section, countKey, std::to_string(count));
}

int CountedList::Write(CXMLFile& xml, std::size_t items, const WriteEntry& writeEntry) const
{
    const int count = WriteEntries(items, writeEntry);
    WriteCount(xml, count);
    return count;
}
