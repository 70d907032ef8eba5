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
#include <string>
#include <sys/types.h>

// $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash when XDG_DATA_HOME is
// unset, empty or relative. Empty when neither gives an absolute folder.
std::string HomeTrashPath();

// The mount point of device dev among the lines of a /proc/self/mountinfo
// text. Several mounts of one file system: the longest one that holds
// pathHint, else the one mounted last. Empty when none has that device.
std::string MountPointOf(const std::string& mountinfo, dev_t dev, const std::string& pathHint);

// A path as the Path= key of an info file holds it: every byte but letters,
// digits, "/" and -_.!~*'() written as %XX.
std::string TrashInfoEscape(const std::string& path);

// Moves the files of one walk; lives on the worker thread that uses it. The
// trash folders it opens stay open until it is destroyed.
class CTrashMover {
public:
    struct Places {
        std::string homeTrash; // HomeTrashPath() for the real one
        // The mount point of a file system other than the home trash's (the
        // $topdir of the other-disk rule); pathHint is the file's path.
        std::function<std::string(dev_t dev, const std::string& pathHint)> topDirOf;
    };
    // The real places: the home trash of the environment, mount points from
    // /proc/self/mountinfo.
    CTrashMover();
    explicit CTrashMover(Places places);
    ~CTrashMover();
    CTrashMover(const CTrashMover&) = delete;
    CTrashMover& operator=(const CTrashMover&) = delete;

    // Returns 0 when target's entry is in a trash, else an errno value with
    // reason saying why; the file then stays where it was.
    int Move(const CleanerTarget& target, std::string& reason);

    struct TrashDir;

private:
    TrashDir* TrashFor(dev_t dev, bool home, const std::string& path, int& error, std::string& reason);

    Places places;
    bool homeDevKnown = false;
    dev_t homeDev = 0;
    std::map<std::pair<dev_t, bool>, std::unique_ptr<TrashDir>> trashes;
};

// The delete walk's removal for "Move to Trash": a mover of the walk's own.
CleanerRemoveProc TrashRemoval();
