// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The companion library libplosk.so beside the executable: the tray gauge
// images 101 to 112, loaded at run time through kx::Module (which never
// closes it again: Unload only stops using it).
#include <QHash>
#include <QIcon>
#include <string>

class CIconLibrary {
public:
    static const char* const kFileName; // "libplosk.so"
    CIconLibrary();
    ~CIconLibrary();
    bool Load(const std::string& path);
    bool IsLoaded() const;
    void Unload();
    // Null icon when not loaded or the id is unknown.
    QIcon Icon(int id) const;

private:
    mutable QHash<int, QIcon> cache; // drawn once: the tray asks every 900 ms
    int (*draw)(int, int, unsigned*) = nullptr;
};

// Icon id for a CPU usage in percent: 0 -> 101, 1..99 -> 102 + u / 10,
// 100 -> 112, anything else -> 101.
int CpuIconId(int usage);
