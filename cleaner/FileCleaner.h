// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The search and delete engine of the file cleaner. One per page: a walk
// request in, a report out; each walk runs on a worker thread that the
// cleaner starts, owns and joins.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

class CFileCleaner;

enum : int32_t {
    CLEAN_SEARCH = 1,
    CLEAN_DELETE = 2,
};

// Values of CFileCleaner::State(). 2 is not used.
enum : int32_t {
    CLEAN_IDLE = 0,
    CLEAN_RUNNING = 1,
    CLEAN_FINISHED = 3,
    CLEAN_STOP = 5,
};

enum : uint32_t {
    NOTIFY_FOUND = 1,           // search: lastFile, lastFileSize, searchCounters, currentPath
    NOTIFY_DELETED = 2,         // delete: as above with deleteCounters and lastFileError
    NOTIFY_SEARCH_PROGRESS = 3, // after each file and each finished subfolder
    NOTIFY_DELETE_PROGRESS = 4,
    NOTIFY_DONE = 5, // the walk ended without a stop request
};

struct CleanerCounters {
    int32_t allFiles = 0; // every entry that is not a folder (links included)
    int32_t found = 0;    // matched, whether or not its removal succeeded
    int32_t folders = 0;  // folders below the chosen ones
    uint64_t foundSize = 0;
    int32_t failed = 0;   // delete walk: matched files that could not be removed
    int32_t unlisted = 0; // folders that could not be opened or listed, or were passed over
};

// A folder the walk did not list, and why: an errno value, or a text when
// it was passed over on purpose (a trash, a folder it was already inside).
struct UnlistedFolder {
    std::string path;
    int error = 0;
    std::string why; // when set, said instead of error's text
};

// Called on the worker thread, which waits for it to return; cleaner->Report()
// may be read only from inside it while a walk runs. The result is ignored
// and reserved is always null.
using CleanerNotifyProc = int32_t (*)(uint32_t code, void* context, CFileCleaner* cleaner, void* reserved);

// One matched file: the folder the walk holds open, the entry's name in it,
// and its full path (for display, and for removals that can only go by path).
struct CleanerTarget {
    int dirFd;
    const char* name;
    const std::string& path;
};

// Removes one matched file (never follows a link). Returns 0 or an errno
// value; on failure it may put a better text than strerror's into reason.
// Runs on the worker thread.
using CleanerRemoveProc = std::function<int(const CleanerTarget& target, std::string& reason)>;

// True when the folder with this device and inode is a trash folder, which
// no walk enters. name is its last part (empty for a folder above a chosen
// one). Runs on the worker thread.
using CleanerTrashTest = std::function<bool(dev_t dev, ino_t ino, const std::string& name)>;

// What one walk is asked to do.
struct CleanerRequest {
    std::vector<std::string> dirs; // absolute, no trailing "/" except "/" itself
    std::string matchText;         // patterns separated by ";"
    int32_t mode = 0;              // CLEAN_SEARCH or CLEAN_DELETE
    CleanerNotifyProc notify = nullptr;
    void* notifyContext = nullptr;
    CleanerRemoveProc removeFile; // empty means UnlinkAt; the page sets a move to the trash
    CleanerTrashTest isTrash;     // required: Start refuses a request without one
};

// What the walk has found so far.
struct CleanerReport {
    CleanerCounters deleteCounters;
    CleanerCounters searchCounters;
    std::string currentPath;
    std::string lastFile;
    uint64_t lastFileSize = 0;
    int lastFileError = 0;      // delete walk: 0 when lastFile was removed, else errno
    std::string lastFileReason; // with lastFileError: why, when the removal said more
    // The first kMaxUnlistedKept folders counted in unlisted, in walk order.
    static constexpr size_t kMaxUnlistedKept = 20;
    std::vector<UnlistedFolder> unlistedFolders;
};

class CFileCleaner {
public:
    CFileCleaner();
    ~CFileCleaner(); // stops a running walk and joins its worker
    CFileCleaner(const CFileCleaner&) = delete;
    CFileCleaner& operator=(const CFileCleaner&) = delete;

    // Joins the previous worker, which must have ended or be ending
    // (WorkerEnded()), empties the report, takes request, sets the state
    // to CLEAN_RUNNING and starts a new worker. False when the request has
    // no trash test (nothing is touched then), or no thread could be started.
    bool Start(CleanerRequest request);
    // Asks a running walk to stop; it ends after the entry in hand.
    void RequestStop();
    // True when no worker exists or its thread function has returned.
    bool WorkerEnded() const { return !workerActive.load(std::memory_order_acquire); }
    // Waits for the worker to end. The worker may be waiting for a
    // notification, so the caller must not block what that notification needs.
    void Join();

    int32_t State() const { return state.load(); }
    // The latest walk's request; its dirs lose the folders nested in others
    // once the walk has begun. Read it as the report.
    const CleanerRequest& Request() const { return request; }
    // Valid inside a notification while the worker waits for it, and once
    // the worker has ended.
    const CleanerReport& Report() const { return report; }

private:
    void Reset();
    void ThreadProc();
    bool RunWalk(bool deleting); // false when stopped
    void RemoveNestedDirs();
    bool Walk(const std::string& path, bool deleting);
    bool WalkOpenDir(int fd, bool deleting);
    // Walks the folder `name` of fd, the entry walkPath names; false when
    // the walk was stopped in it.
    bool WalkSubFolder(int fd, const char* name, bool deleting);
    // Counts the file `name` of fd as found when a pattern matches walkPath,
    // and removes it when deleting.
    void MatchFile(int fd, const char* name, bool deleting);
    void Notify(uint32_t code);
    void CountUnlisted(const std::string& folder, int error, bool deleting, std::string why = std::string());
    bool EnterLevel(int fd, const std::string& name, bool deleting);
    bool InsideTrash(int fd);
    bool StopRequested();

    CleanerRequest request;
    CleanerReport report;
    std::vector<std::string> patterns;
    CleanerTrashTest trashTest; // the walk's: the request's, or the real trash folders
    std::atomic<int32_t> state{CLEAN_IDLE};
    std::thread thread;
    std::atomic<bool> workerActive{false};
    std::string walkPath; // the folder being listed; grows and shrinks in place
    // The folders from the chosen one down to the one being listed: the
    // device and inode of each, and the length of its path in walkPath.
    struct Level {
        dev_t dev;
        ino_t ino;
        size_t pathLength;
    };
    std::vector<Level> levels;
};

// The walk holds one folder open per level, so a deep tree needs many
// descriptors: raises the soft limit of open files to the hard one. Returns
// the soft limit in force afterwards. Called once at start.
long RaiseOpenFileLimit();

// The default removal: one unlinkat relative to the folder the walk holds
// open, nothing else. Never by the full path: a folder swapped for a link
// while the walk runs would steer that path out of the ticked folder. (A
// file's mode does not protect it from unlink on Linux, so nothing is
// changed before.)
int UnlinkAt(const CleanerTarget& target);
