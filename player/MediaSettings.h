// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// media.xml, section "MEDIA": "random", "repeat", "media_num", "volumn"
// (spelled so) and one "media%03d" key per play list entry, from media000.
//
// Contract: LoadMediaSettings once at start (it creates a missing file);
// SaveMediaSettings after every change of the list, Repeat, Random or the
// volume and when the page closes, so no way of ending loses them.
#include "config/XmlErrorReporter.h"

#include <string>
#include <vector>

namespace kx {

struct MediaSettings {
    int repeat = 0;
    int random = 0;
    int volumn = 0;
    std::vector<std::string> list;
};

// Bound on the entries read, far above any list a user builds.
constexpr int kMaxMediaEntries = 100000;

// Reads the file (defaults for missing keys) and saves it back, which
// creates it on the first run. Empty entries are skipped; values are taken
// as stored. A broken file is kept aside and reported to errors.
MediaSettings LoadMediaSettings(const std::string& path, IXmlErrorReporter& errors);

// Writes into the file's present content; keys of a longer earlier list stay
// and are ignored on loading. An entry the file cannot hold (a control
// character in the path) is left out rather than ending the list there.
// False when the file could not be written.
bool SaveMediaSettings(const std::string& path, const MediaSettings& settings, IXmlErrorReporter& errors);

} // namespace kx
