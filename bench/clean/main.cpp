// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-clean: one search or delete walk of the file cleaner's engine, for
// scripts and benchmarks.
#include "cleaner/FileCleaner.h"
#include "cleaner/Trash.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Turns the command line into a CleanerRequest, lets a CFileCleaner walk the folders on its worker
// thread, and prints the counters once that thread has ended. While the walk runs, the engine
// reports through one callback, which prints a row or does nothing. The exit code is 2 for a
// refused command line, 1 when the thread cannot start, and 0 after a walk, even if some files
// could not be deleted.
void Usage()
{
    std::fprintf(stderr, "usage: korvex-clean [--quiet] [--trash] search|delete MATCHTEXT FOLDER...\n"
                         "  MATCHTEXT  patterns separated by \";\", such as \"*.tmp;*.bak\"\n"
                         "  --quiet    print only the counters\n"
                         "  --trash    delete moves the matches to the trash instead\n");
}

// The report holds just the latest file, so each row is printed from within the notification.
// Columns are separated by tabs; a failed deletion gets a third one with the reason.
int32_t PrintRow(uint32_t code, void*, CFileCleaner* cleaner, void*)
{
    const CleanerReport& r = cleaner->Report();
    if (code == NOTIFY_FOUND) {
        std::printf("%s\t%" PRIu64 "\n", r.lastFile.c_str(), r.lastFileSize);
    } else if (code == NOTIFY_DELETED) {
        if (r.lastFileError == 0)
            std::printf("%s\t%" PRIu64 "\n", r.lastFile.c_str(), r.lastFileSize);
        else
            std::printf("%s\t%" PRIu64 "\tnot deleted: %s\n", r.lastFile.c_str(), r.lastFileSize,
                        r.lastFileReason.empty() ? std::strerror(r.lastFileError) : r.lastFileReason.c_str());
    }
    return 1;
}

// The benchmark measures the walk itself, so the notification costs a call
// and nothing more.
int32_t Ignore(uint32_t, void*, CFileCleaner*, void*)
{
    return 1;
}

// Absolute, without a trailing "/" (except the root itself).
std::string FolderArgument(const char* arg)
{
    std::string path = arg;
    // A relative argument is put behind the current folder: "tmp/" in "/home/u" becomes
    // "/home/u/tmp". Parts such as ".." stay in the text.
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        // Without a current folder the argument goes on unchanged, still relative.
        if (!getcwd(cwd, sizeof cwd))
            return path;
        std::string base = cwd;
        if (base.back() != '/')
            base += '/';
        path = path.empty() ? std::string(cwd) : base + path;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    bool quiet = false;
    bool trash = false;
    // Options count only before the walk's name; a later argument starting with "--" is taken as
    // match text or a folder.
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(argv[arg], "--trash") == 0) {
            trash = true;
        } else {
            std::fprintf(stderr, "korvex-clean: unknown option \"%s\"\n", argv[arg]);
            Usage();
            return 2;
        }
    }
    // Three must remain: the walk, the match text and at least one folder.
    if (argc - arg < 3) {
        Usage();
        return 2;
    }
    int32_t mode = 0;
    if (std::strcmp(argv[arg], "search") == 0) {
        mode = CLEAN_SEARCH;
    } else if (std::strcmp(argv[arg], "delete") == 0) {
        mode = CLEAN_DELETE;
    } else {
        std::fprintf(stderr, "korvex-clean: unknown walk \"%s\" (search or delete)\n", argv[arg]);
        Usage();
        return 2;
    }
    ++arg;
    if (trash && mode != CLEAN_DELETE) {
        std::fprintf(stderr, "korvex-clean: --trash goes with delete\n");
        return 2;
    }
    const std::string matchText = argv[arg++];
    if (matchText.empty()) {
        std::fprintf(stderr, "korvex-clean: the match text is empty\n");
        return 2;
    }

    CleanerRequest request;
    for (; arg < argc; ++arg) {
        // The engine passes over a folder it cannot open; say so here.
        if (::access(argv[arg], F_OK) != 0)
            std::fprintf(stderr, "korvex-clean: %s: %s\n", argv[arg], std::strerror(errno));
        // A missing folder is still handed over after the message, so the walk goes on with the
        // others.
        request.dirs.push_back(FolderArgument(argv[arg]));
    }
    request.matchText = matchText;
    request.mode = mode;
    // Chosen once here, so a quiet walk has no test to make for each file.
    request.notify = quiet ? Ignore : PrintRow;
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    if (trash)
        request.removeFile = TrashRemoval();
    CFileCleaner cleaner;
    if (!cleaner.Start(std::move(request))) {
        std::fprintf(stderr, "korvex-clean: cannot start the worker thread\n");
        return 1;
    }
    // The counters are final only when the worker has ended, so the report is read after this.
    cleaner.Join();

    const CleanerReport& report = cleaner.Report();
    // The report keeps separate counters for the two walks; the local mode is used because the
    // request was moved into Start.
    const CleanerCounters& c = mode == CLEAN_SEARCH ? report.searchCounters : report.deleteCounters;
    std::printf("folders: %d  all files: %d  found: %d  found size: %" PRIu64, c.folders, c.allFiles, c.found,
                c.foundSize);
    if (mode == CLEAN_DELETE)
        std::printf("  not deleted: %d", c.failed);
    std::printf("\n");
    return 0;
}
