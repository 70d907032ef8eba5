// Moving a file to the desktop's trash in the freedesktop.org trash layout,
// through GIO (opened at run time): it creates the home trash when missing,
// uses $topdir/.Trash-$uid on other disks and writes valid info files.
#pragma once

#include "cleaner/FileCleaner.h"

#include <string>

// Returns 0 when the file is in the trash; otherwise an errno value, reason
// says why in GIO's words, and the file is where it was. GIO is loaded on the
// first call; when it cannot be, every call returns ENOTSUP and says so.
int MoveToTrash(const std::string& path, std::string& reason);

// The GIO library the first MoveToTrash loads (libgio-2.0.so.0). Only before
// that call; tests name one that is missing.
void SetGioLibrary(const std::string& soname);

// The delete walk's removal for "Move to Trash". GIO goes by path, so a
// folder swapped for a link during the walk could redirect it; the worst that
// can do is move a file of the user's own into the user's own trash, where it
// can be restored, never remove it.
int TrashTarget(const CleanerTarget& target, std::string& reason);
