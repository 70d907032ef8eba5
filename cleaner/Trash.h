// Moving a file to the desktop's trash in the freedesktop.org trash layout,
// through GIO (opened at run time): it creates the home trash when missing,
// uses $topdir/.Trash-$uid on other disks and writes valid info files.
#pragma once

#include "cleaner/FileCleaner.h"

#include <memory>
#include <mutex>
#include <string>

class CTrash {
public:
    static constexpr const char* kGioLibrary = "libgio-2.0.so.0";

    // gioLibrary is opened on the first Move, not here; tests name one that
    // is missing.
    explicit CTrash(std::string gioLibrary = kGioLibrary);
    ~CTrash();

    // Returns 0 when the file is in the trash; otherwise an errno value,
    // reason says why in GIO's words, and the file is where it was. When GIO
    // cannot be opened every call returns ENOTSUP and says so. Any thread.
    int Move(const std::string& path, std::string& reason);

    // The delete walk's removal for "Move to Trash". GIO goes by path, so a
    // folder swapped for a link during the walk could redirect it; the worst
    // that can do is move a file of the user's own into the user's own
    // trash, where it can be restored, never remove it.
    int MoveTarget(const CleanerTarget& target, std::string& reason) { return Move(target.path, reason); }

    struct Gio;

private:
    const Gio& Load();

    std::string library;
    std::once_flag once;
    std::unique_ptr<Gio> gio;  // set once, by whichever thread trashes first
};
