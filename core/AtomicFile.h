// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written whole: the new content goes into a temporary file beside
// the old one, reaches the disk, and is renamed over it, so a crash or a
// reader meets the old file or the new one, never half of either.
//
// What a caller may rely on:
// - A symbolic link (or a chain of them) stays a link: the file it finally
//   names is replaced. An existing file keeps its mode.
// - A file that is read-only (no write permission for anyone, or none for
//   this process) is left alone, and so is everything in a folder where
//   nothing can be made; Write says which, so the caller can tell the user.
// - A file that already holds the data is not touched (no write, no fsync):
//   programs save what they read at every start and exit.
// - Temporary files are "<name>.korvex-tmp-XXXXXX"; those left by a write
//   that was killed midway are removed by the next write of the same file.
// Not thread-safe: one object per write, on any one thread.
#include <string>

#include <sys/types.h>

namespace kx {

class AtomicFile {
public:
    enum class Result {
        Written,        // the file now holds the data
        Unchanged,      // it held the data already and was not touched
        ReadOnlyFile,   // the file is read-only; left alone
        ReadOnlyFolder, // nothing can be made in its folder; left alone
        NotAFile,       // a folder, a pipe or a device stands there; left alone
        Failed,         // anything else (a full disk, a loop of links): Error() says what
    };

    explicit AtomicFile(std::string path);

    const std::string& Path() const { return path; }
    // The file Path() finally names through symbolic links; the last link
    // may name a file that does not exist yet. Empty on a loop of links.
    std::string Target() const;

    // Replaces the file with data; a new file gets newMode.
    Result Write(const std::string& data, mode_t newMode = 0644);
    // Why the last Write or KeepBadCopy failed ("No space left on device").
    const std::string& Error() const { return error; }

    // Keeps a copy of the file, which holds bytes, under the first free name
    // of <target>.bad, .bad.1, ... .bad.999: a hard link where the file system
    // allows one, else a written copy with mode. Never replaces an existing
    // file. Returns the name, or an empty text with Error() set.
    std::string KeepBadCopy(const std::string& bytes, mode_t mode);

private:
    std::string path;
    std::string error;
};

} // namespace kx
