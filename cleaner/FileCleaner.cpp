// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/FileCleaner.h"

#include "cleaner/MatchPattern.h"
#include "cleaner/Trash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// How far the worker lowers its own priority (nice steps): below the window's
// thread, as a background job should be, without starving it.
constexpr int kWorkerNiceStep = 5;

void AppendPathPart(std::string& path, const char* name)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
}

// A delete walk reports a folder it cannot list; nobody reads a windowed
// program's standard output, but the driver and a terminal do.
void ReportUnlistable(const std::string& folder)
{
    std::string search = folder;
    AppendPathPart(search, "*.*");
    std::printf("path %s have no files.\n", search.c_str());
}

std::string LastPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How far up from a chosen folder its enclosing folders are looked at for a
// trash: more than any real path has.
constexpr int kMaxLevelsUp = 4096;

void LowerOwnPriority()
{
    const id_t tid = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return;
    const int lowered = current + kWorkerNiceStep > 19 ? 19 : current + kWorkerNiceStep;
    setpriority(PRIO_PROCESS, tid, lowered); // a refusal leaves it as it was
}

} // namespace

long RaiseOpenFileLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t old = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            limit.rlim_cur = old;
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(limit.rlim_cur);
}

int UnlinkAt(const CleanerTarget& target)
{
    return unlinkat(target.dirFd, target.name, 0) == 0 ? 0 : errno;
}

CFileCleaner::CFileCleaner()
{
    walkPath.reserve(4096);
    report.currentPath.reserve(4096);
}

CFileCleaner::~CFileCleaner()
{
    RequestStop();
    Join();
}

void CFileCleaner::Reset()
{
    patterns.clear();
    report.deleteCounters = CleanerCounters();
    report.searchCounters = CleanerCounters();
    report.currentPath.clear();
    report.lastFile.clear();
    report.lastFileSize = 0;
    report.lastFileError = 0;
    report.lastFileReason.clear();
    report.unlistedFolders.clear();
    state.store(CLEAN_IDLE);
}

bool CFileCleaner::Start(CleanerRequest next)
{
    // A walk that cannot tell a trash folder would spoil its records.
    if (!next.isTrash)
        return false;
    Join();
    Reset();
    request = std::move(next);
    state.store(CLEAN_RUNNING);
    workerActive.store(true, std::memory_order_release);
    try {
        thread = std::thread([this] {
            ThreadProc();
            workerActive.store(false, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        workerActive.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CFileCleaner::RequestStop()
{
    int32_t expected = CLEAN_RUNNING;
    state.compare_exchange_strong(expected, CLEAN_STOP);
}

void CFileCleaner::Join()
{
    if (thread.joinable())
        thread.join();
}

void CFileCleaner::ThreadProc()
{
    LowerOwnPriority();

    // A stop requested before the walk began ends it here, silently; the
    // exchange keeps a stop that races with this start from being lost.
    int32_t s = state.load();
    for (;;) {
        if (s == CLEAN_STOP) {
            if (state.compare_exchange_weak(s, CLEAN_FINISHED))
                return;
        } else if (state.compare_exchange_weak(s, CLEAN_RUNNING)) {
            break;
        }
    }

    bool completed = true;
    if (request.mode == CLEAN_SEARCH || request.mode == CLEAN_DELETE)
        completed = RunWalk(request.mode == CLEAN_DELETE);
    if (!completed)
        return;
    state.store(CLEAN_FINISHED);
    Notify(NOTIFY_DONE);
}

bool CFileCleaner::RunWalk(bool deleting)
{
    RemoveNestedDirs();
    patterns = SplitPatterns(request.matchText);
    trashTest = request.isTrash;
    for (const std::string& dir : request.dirs) {
        if (!Walk(dir, deleting))
            return false;
    }
    return true;
}

void CFileCleaner::RemoveNestedDirs()
{
    // A folder below another chosen one would be walked twice. Only a leading
    // "D/" makes a folder nested: "/a/" inside "/b/a/c" is no reason to drop it.
    std::vector<std::string>& dirs = request.dirs;
    for (size_t i = 0; i < dirs.size(); ++i) {
        std::string prefix = dirs[i];
        if (prefix.empty() || prefix.back() != '/')
            prefix += '/';
        for (size_t j = 0; j < dirs.size();) {
            const std::string& other = dirs[j];
            if (other != dirs[i] && other.compare(0, prefix.size(), prefix) == 0) {
                dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(j));
                if (j < i)
                    --i;
            } else {
                ++j;
            }
        }
    }
}

void CFileCleaner::Notify(uint32_t code)
{
    if (request.notify)
        request.notify(code, request.notifyContext, this, nullptr);
}

// A folder that cannot be opened (no access, gone, out of descriptors) is
// passed over and counted, so the status can say that the walk was not
// complete.
void CFileCleaner::CountUnlisted(const std::string& folder, int error, bool deleting, std::string why)
{
    ++(deleting ? report.deleteCounters : report.searchCounters).unlisted;
    if (report.unlistedFolders.size() < CleanerReport::kMaxUnlistedKept)
        report.unlistedFolders.push_back({folder, error, std::move(why)});
    if (deleting)
        ReportUnlistable(folder);
}

bool CFileCleaner::StopRequested()
{
    int32_t expected = CLEAN_STOP;
    return state.load(std::memory_order_relaxed) == CLEAN_STOP &&
           state.compare_exchange_strong(expected, CLEAN_FINISHED);
}

bool CFileCleaner::Walk(const std::string& path, bool deleting)
{
    // The chosen folder itself is opened as named (it may be reached through
    // a link the user picked); nothing below it ever is.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        CountUnlisted(path, errno, deleting);
        return true;
    }
    walkPath.assign(path);
    levels.clear();
    if (!EnterLevel(fd, LastPart(path), deleting)) {
        close(fd);
        return true;
    }
    if (InsideTrash(fd)) {
        close(fd);
        CountUnlisted(path, 0, deleting, "inside a trash folder");
        levels.clear();
        return true;
    }
    const bool completed = WalkOpenDir(fd, deleting);
    levels.clear();
    return completed;
}

// The folder just opened on fd, at walkPath, is walked unless it is one the
// walk is already inside (a folder mounted inside itself would be listed
// over and over) or a trash (its files are earlier deletions, whose records
// a match would spoil). Compared by device and inode: a path says neither.
// A folder that is walked becomes the innermost level.
bool CFileCleaner::EnterLevel(int fd, const std::string& name, bool deleting)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        CountUnlisted(walkPath, errno, deleting);
        return false;
    }
    for (const Level& level : levels) {
        if (level.dev == st.st_dev && level.ino == st.st_ino) {
            CountUnlisted(walkPath, ELOOP, deleting,
                          "the folder " + walkPath.substr(0, level.pathLength) + " again (mounted inside itself)");
            return false;
        }
    }
    if (trashTest(st.st_dev, st.st_ino, name)) {
        CountUnlisted(walkPath, 0, deleting, "a trash folder");
        return false;
    }
    levels.push_back({st.st_dev, st.st_ino, walkPath.size()});
    return true;
}

// A chosen folder may lie inside a trash (its files/ folder, say): the
// folders above it, up to the root.
bool CFileCleaner::InsideTrash(int fd)
{
    struct stat below;
    if (fstat(fd, &below) != 0)
        return false;
    int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool inside = false;
    for (int i = 0; up >= 0 && i < kMaxLevelsUp && !inside; ++i) {
        struct stat st;
        if (fstat(up, &st) != 0 || (st.st_dev == below.st_dev && st.st_ino == below.st_ino))
            break; // the root is its own parent
        inside = trashTest(st.st_dev, st.st_ino, std::string());
        const int next = openat(up, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(up);
        up = next;
        below = st;
    }
    if (up >= 0)
        close(up);
    return inside;
}

// Lists the folder open on fd, whose path is walkPath. Takes over fd. Returns
// false when a stop request ended the walk; walkPath is as it came in.
bool CFileCleaner::WalkOpenDir(int fd, bool deleting)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        CountUnlisted(walkPath, error, deleting);
        return true;
    }
    CleanerCounters& counters = deleting ? report.deleteCounters : report.searchCounters;
    const uint32_t progressCode = deleting ? NOTIFY_DELETE_PROGRESS : NOTIFY_SEARCH_PROGRESS;
    const size_t baseLen = walkPath.size();
    bool firstEntry = true;

    while (const dirent* entry = readdir(dir)) {
        // The stop check follows each fetch of a next entry, as the page
        // expects: the entry in hand is always finished first.
        if (!firstEntry && StopRequested()) {
            closedir(dir);
            walkPath.resize(baseLen);
            return false;
        }
        firstEntry = false;

        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        walkPath.resize(baseLen);
        AppendPathPart(walkPath, name);

        // Only a real folder is walked into; a link to one is an entry of
        // its own, matched and removed as itself, so a walk never leaves the
        // chosen folders or loops.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }

        if (isFolder) {
            if (!WalkSubFolder(fd, name, deleting)) {
                closedir(dir);
                walkPath.resize(baseLen);
                return false;
            }
            ++counters.folders;
            Notify(progressCode);
            continue;
        }

        if (!deleting)
            report.currentPath.assign(walkPath);
        ++counters.allFiles;
        Notify(progressCode);
        MatchFile(fd, name, deleting);
    }
    closedir(dir);
    walkPath.resize(baseLen);
    return true;
}

bool CFileCleaner::WalkSubFolder(int fd, const char* name, bool deleting)
{
    report.currentPath.assign(walkPath);
    const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
        CountUnlisted(walkPath, errno, deleting);
        return true;
    }
    if (!EnterLevel(sub, name, deleting)) {
        close(sub);
        return true;
    }
    const bool completed = WalkOpenDir(sub, deleting);
    levels.pop_back();
    return completed;
}

void CFileCleaner::MatchFile(int fd, const char* name, bool deleting)
{
    CleanerCounters& counters = deleting ? report.deleteCounters : report.searchCounters;
    for (const std::string& pattern : patterns) {
        if (!MatchPattern(pattern.c_str(), walkPath.c_str()))
            continue;
        uint64_t size = 0;
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            size = static_cast<uint64_t>(st.st_size);
        counters.foundSize += size;
        ++counters.found;
        if (deleting) {
            report.currentPath.assign(walkPath);
            // Relative to fd, the folder this walk holds: renaming a folder
            // above and putting a link in its place cannot redirect it.
            const CleanerTarget target{fd, name, walkPath};
            report.lastFileReason.clear();
            report.lastFileError =
                request.removeFile ? request.removeFile(target, report.lastFileReason) : UnlinkAt(target);
            if (report.lastFileError != 0)
                ++counters.failed;
        }
        report.lastFile.assign(walkPath);
        report.lastFileSize = size;
        Notify(deleting ? NOTIFY_DELETED : NOTIFY_FOUND);
        return;
    }
}
