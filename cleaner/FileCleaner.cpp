#include "cleaner/FileCleaner.h"

#include "cleaner/MatchPattern.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    currentPath.reserve(4096);
}

CFileCleaner::~CFileCleaner()
{
    RequestStop();
    Join();
    Reset();
}

void CFileCleaner::Reset()
{
    dirs.clear();
    patterns.clear();
    unlistedFolders.clear();
    mode = 0;
    deleteCounters = CleanerCounters();
    searchCounters = CleanerCounters();
    state.store(CLEAN_IDLE);
    currentPath.clear();
}

bool CFileCleaner::Start()
{
    Join();
    workerActive.store(true, std::memory_order_release);
    try {
        thread = std::thread([this] {
            CleanerThreadProc(this);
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

uint32_t CFileCleaner::CleanerThreadProc(CFileCleaner* record)
{
    if (!record)
        return 0;
    LowerOwnPriority();

    // A stop requested before the walk began ends it here, silently; the
    // exchange keeps a stop that races with this start from being lost.
    int32_t s = record->state.load();
    for (;;) {
        if (s == CLEAN_STOP) {
            if (record->state.compare_exchange_weak(s, CLEAN_FINISHED))
                return 1;
        } else if (record->state.compare_exchange_weak(s, CLEAN_RUNNING)) {
            break;
        }
    }

    bool completed = true;
    if (record->mode == CLEAN_SEARCH)
        completed = record->RunSearch();
    else if (record->mode == CLEAN_DELETE)
        completed = record->RunDelete();
    if (!completed)
        return 1;
    record->state.store(CLEAN_FINISHED);
    record->Notify(NOTIFY_DONE);
    return 1;
}

bool CFileCleaner::RunSearch()
{
    return RunWalk(false);
}

bool CFileCleaner::RunDelete()
{
    return RunWalk(true);
}

bool CFileCleaner::RunWalk(bool deleting)
{
    RemoveNestedDirs();
    patterns = SplitPatterns(matchText);
    for (const std::string& dir : dirs) {
        if (!Walk(dir, deleting))
            return false;
    }
    return true;
}

void CFileCleaner::RemoveNestedDirs()
{
    // A folder below another chosen one would be walked twice. Only a leading
    // "D/" makes a folder nested: "/a/" inside "/b/a/c" is no reason to drop it.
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

bool CFileCleaner::SearchDir(const std::string& path)
{
    return Walk(path, false);
}

bool CFileCleaner::DeleteDir(const std::string& path)
{
    return Walk(path, true);
}

void CFileCleaner::Notify(uint32_t code)
{
    if (notify)
        notify(code, notifyContext, this, nullptr);
}

// A folder that cannot be opened (no access, gone, out of descriptors) is
// passed over and counted, so the status can say that the walk was not
// complete.
void CFileCleaner::CountUnlisted(const std::string& folder, int error, bool deleting)
{
    ++(deleting ? deleteCounters : searchCounters).unlisted;
    if (unlistedFolders.size() < kMaxUnlistedKept)
        unlistedFolders.push_back({folder, error});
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
    return WalkOpenDir(fd, deleting);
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
    CleanerCounters& counters = deleting ? deleteCounters : searchCounters;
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
            currentPath.assign(walkPath);
            const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                if (!WalkOpenDir(sub, deleting)) {
                    closedir(dir);
                    walkPath.resize(baseLen);
                    return false;
                }
            } else {
                CountUnlisted(walkPath, errno, deleting);
            }
            ++counters.folders;
            Notify(progressCode);
            continue;
        }

        if (!deleting)
            currentPath.assign(walkPath);
        ++counters.allFiles;
        Notify(progressCode);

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
                currentPath.assign(walkPath);
                // Relative to fd, the folder this walk holds: renaming a folder
                // above and putting a link in its place cannot redirect it.
                const CleanerTarget target{fd, name, walkPath};
                lastFileReason.clear();
                lastFileError = removeFile ? removeFile(target, lastFileReason) : UnlinkAt(target);
                if (lastFileError != 0)
                    ++counters.failed;
            }
            lastFile.assign(walkPath);
            lastFileSize = size;
            Notify(deleting ? NOTIFY_DELETED : NOTIFY_FOUND);
            break;
        }
    }
    closedir(dir);
    walkPath.resize(baseLen);
    return true;
}
