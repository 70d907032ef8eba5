// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a drop on the play list adds: the files dropped as they are, and for
// each folder the sound files inside it, found the way a file manager shows
// them (hidden entries left out, folders before files, each level in natural
// order: "2" before "10", letter case ignored). Paths are the file system's
// own bytes. Main thread; the walk is bounded.
#include <cstddef>
#include <string>
#include <vector>

namespace kx {

struct DropWalk {
    std::vector<std::string> files; // in the order they join the list
    int notSound = 0;               // files inside folders that are not sound files
    int unreadable = 0;             // folders that could not be listed
    bool stopped = false;           // a bound was reached; the rest was not looked at
};

// A drop adds at most this many files.
constexpr std::size_t kMaxDroppedFiles = 10000;

// Sound files by their names (the types the desktop knows as audio, and the
// design's .mp3, .wav, .cda and .mid).
bool IsSoundFileName(const std::string& name);

// Orders the names of one folder as a file manager does; ties by bytes.
void SortNaturally(std::vector<std::string>& names);

// Expands dropped paths: a folder becomes its sound files, recursively,
// without following links to folders; anything else is kept as it is.
// Stops once maxFiles are found or maxEntries have been looked at.
DropWalk ExpandDrop(const std::vector<std::string>& dropped, std::size_t maxFiles = kMaxDroppedFiles,
                    std::size_t maxEntries = 200000);

} // namespace kx
