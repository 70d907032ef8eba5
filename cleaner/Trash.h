// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Moving matched files to the desktop's trash in the freedesktop.org layout:
// <trash>/info/NAME.trashinfo first (created exclusively), then the file
// renamed into <trash>/files/NAME. The rename starts from the folder the walk
// holds open, so a folder swapped for a link while the walk runs cannot steer
// it to another file. Only a trash on the file's own file system is used; a
// file that has none stays where it is.
#pragma once

#include "cleaner/FileCleaner.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash when XDG_DATA_HOME is
// unset, empty or relative. Empty when neither gives an absolute folder.
std::string HomeTrashPath();

// Every mount point of device dev among the lines of a /proc/self/mountinfo
// text, in the order mounted.
std::vector<std::string> MountPointsOf(const std::string& mountinfo, dev_t dev);

// The mount point of device dev among the lines of a /proc/self/mountinfo
// text. Several mounts of one file system: the longest one that holds
// pathHint, else the one mounted last. Empty when none has that device.
std::string MountPointOf(const std::string& mountinfo, dev_t dev, const std::string& pathHint);

// Where this user's trash folders are.
struct TrashPlaces {
    std::string homeTrash; // HomeTrashPath() for the real one
    // The mount point of a file system other than the home trash's (the
    // $topdir of the other-disk rule); pathHint is the file's path.
    std::function<std::string(dev_t dev, const std::string& pathHint)> topDirOf;
    // Every mount point of a file system; empty: topDirOf's one.
    std::function<std::vector<std::string>(dev_t dev)> topDirsOf;
    // The home trash of the environment, mount points from /proc/self/mountinfo.
    static TrashPlaces Real();
};

// The trash folders of this user that a walk does not enter: the home
// trash, and on each file system the walk reaches, $topdir/.Trash/$uid and
// $topdir/.Trash-$uid of each of its mount points, as CTrashMover would
// take them. Known by device and inode, so a path through a link or another
// mount finds them too. Lives on the walk's thread.
class CTrashFolders {
public:
    explicit CTrashFolders(TrashPlaces places);

    // True when the folder with this device and inode is one of them. name,
    // its last part, lets a trash made since its file system was first looked
    // at (by this walk's own moves, say) be found too.
    bool Holds(dev_t dev, ino_t ino, const std::string& name);

private:
    void LookAtHome();
    void LookAt(dev_t dev);

    TrashPlaces places;
    std::string uid;
    std::map<dev_t, std::vector<std::string>> topDirs; // file systems looked at
    std::set<std::pair<dev_t, ino_t>> found;
};

// A path as the Path= key of an info file holds it: every byte but letters,
// digits, "/" and -_.!~*'() written as %XX.
std::string TrashInfoEscape(const std::string& path);

// Moves the files of one walk; lives on the worker thread that uses it. The
// trash folders it opens stay open until it is destroyed.
class CTrashMover {
public:
    using Places = TrashPlaces;
    explicit CTrashMover(Places places);
    ~CTrashMover();
    CTrashMover(const CTrashMover&) = delete;
    CTrashMover& operator=(const CTrashMover&) = delete;

    // Returns 0 when target's entry is in a trash, else an errno value with
    // reason saying why; the file then stays where it was. The record names
    // where the file was when moved: the held folder's path at that moment
    // (it may have been renamed since the walk entered it).
    int Move(const CleanerTarget& target, std::string& reason);

    struct TrashDir;

private:
    TrashDir* TrashFor(dev_t dev, bool home, const std::string& path, int& error, std::string& reason);

    Places places;
    bool homeDevKnown = false;
    dev_t homeDev = 0;
    std::map<std::pair<dev_t, bool>, std::unique_ptr<TrashDir>> trashes;
};

// The delete walk's removal for "Move to Trash": a mover of the walk's own,
// over the real places.
CleanerRemoveProc TrashRemoval();

// The trash test of one walk (CleanerRequest::isTrash): a CTrashFolders of
// the walk's own over places.
CleanerTrashTest TrashFolderTest(TrashPlaces places);
