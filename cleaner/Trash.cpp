// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/Trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A name tried this many times with other numbers is given up.
constexpr int kMaxNameAttempts = 100000;
constexpr size_t kNameMax = 255;
const char kInfoEnding[] = ".trashinfo";

std::string Why(int error)
{
    return std::strerror(error);
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Makes every missing folder of an absolute path, private to the user as a
// trash and the folders above it should be.
void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        ::mkdir(part.c_str(), 0700); // an existing one is fine; the open after says the rest
        if (slash == std::string::npos)
            return;
    }
}

// The device a folder made at path would be on: its own when it exists,
// else that of the nearest folder above it that does.
bool DeviceAt(std::string path, dev_t& dev)
{
    struct stat st;
    while (!path.empty()) {
        if (::stat(path.c_str(), &st) == 0) {
            dev = st.st_dev;
            return true;
        }
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        path = slash == 0 ? (path.size() > 1 ? std::string("/") : std::string()) : path.substr(0, slash);
    }
    return false;
}

// Opens folder name below dirFd, made when missing. A link is not taken.
// owner: the folder must be the user's own (in a trash on a shared disk,
// anybody could have made it).
int OpenTrashFolder(int dirFd, const char* name, bool owner, dev_t dev, int& error)
{
    if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) {
        error = errno;
        return -1;
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != dev || (owner && st.st_uid != ::geteuid())) {
        error = EPERM;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Cuts a name to at most max bytes without splitting a UTF-8 sequence.
void CutName(std::string& name, size_t max)
{
    if (name.size() <= max)
        return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
}

// NAME, or NAME with a number before its ending ("a.tmp", "a.2.tmp"); short
// enough that the info file's name fits too.
std::string TrashName(const std::string& name, int number)
{
    std::string stem = name, ending;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
        stem = name.substr(0, dot);
        ending = name.substr(dot);
    }
    const std::string suffix = number > 1 ? "." + std::to_string(number) : std::string();
    const size_t room = kNameMax - (sizeof kInfoEnding - 1);
    if (stem.size() + suffix.size() + ending.size() > room) {
        if (suffix.size() + ending.size() >= room)
            ending.clear();
        CutName(stem, room - suffix.size() - ending.size());
    }
    return stem + suffix + ending;
}

std::string LocalDeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves without replacing what is there. A file system that cannot promise
// that in one call gets a look first.
int RenameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

std::string ReadMountInfo()
{
    std::string text;
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// A mount point as mountinfo writes it: space, tab, newline and backslash
// as three octal digits after a backslash.
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Where target's entry is now: the held folder's path as the kernel knows it
// at this moment, which a rename of it or of a folder above has changed
// since the walk formed target.path. target.path when that cannot be told
// (no /proc, the folder deleted, a path beyond the root).
std::string CurrentPath(const CleanerTarget& target)
{
    const std::string link = "/proc/self/fd/" + std::to_string(target.dirFd);
    std::string folder(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), &folder[0], folder.size());
    struct stat st;
    if (n <= 0 || static_cast<size_t>(n) >= folder.size() || folder[0] != '/' || ::fstat(target.dirFd, &st) != 0 ||
        st.st_nlink == 0)
        return target.path;
    folder.resize(static_cast<size_t>(n));
    if (folder.back() != '/')
        folder += '/';
    return folder + target.name;
}

bool Holds(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

struct CTrashMover::TrashDir {
    int filesFd = -1;
    int infoFd = -1;
    std::string where;  // the trash folder, for reasons
    std::string topDir; // for Path= relative to it; empty: absolute paths
    int error = 0;      // not usable: why
    std::string failure;
    std::map<std::string, int> nextNumber; // names met taken: the number to try next

    ~TrashDir()
    {
        if (filesFd >= 0)
            ::close(filesFd);
        if (infoFd >= 0)
            ::close(infoFd);
    }

    // path: where the file is, for its record.
    int Put(const CleanerTarget& target, const std::string& path, std::string& reason);
};

std::string HomeTrashPath()
{
    // A relative data home is not valid and counts as unset.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/') {
        const std::string folder = WithoutTrailingSlashes(dataHome);
        return (folder == "/" ? std::string() : folder) + "/Trash";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else {
        struct passwd entry;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    if (home.empty())
        return home;
    home = WithoutTrailingSlashes(home);
    return (home == "/" ? std::string() : home) + "/.local/share/Trash";
}

std::vector<std::string> MountPointsOf(const std::string& mountinfo, dev_t dev)
{
    std::vector<std::string> points;
    size_t start = 0;
    while (start < mountinfo.size()) {
        size_t end = mountinfo.find('\n', start);
        if (end == std::string::npos)
            end = mountinfo.size();
        const std::string line = mountinfo.substr(start, end - start);
        start = end + 1;
        // id parent major:minor root mount-point ...
        std::string fields[5];
        size_t pos = 0;
        bool complete = true;
        for (std::string& field : fields) {
            const size_t space = line.find(' ', pos);
            if (space == std::string::npos && &field != &fields[4]) {
                complete = false;
                break;
            }
            field = line.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            pos = space == std::string::npos ? line.size() : space + 1;
        }
        if (!complete)
            continue;
        unsigned int majorNumber = 0, minorNumber = 0;
        if (std::sscanf(fields[2].c_str(), "%u:%u", &majorNumber, &minorNumber) != 2 || majorNumber != major(dev) ||
            minorNumber != minor(dev))
            continue;
        std::string mountPoint = UnescapeMountField(fields[4]);
        if (!mountPoint.empty() && mountPoint[0] == '/')
            points.push_back(std::move(mountPoint));
    }
    return points;
}

std::string MountPointOf(const std::string& mountinfo, dev_t dev, const std::string& pathHint)
{
    const std::vector<std::string> points = MountPointsOf(mountinfo, dev);
    std::string best;
    for (const std::string& point : points) {
        if (Holds(point, pathHint) && point.size() >= best.size())
            best = point;
    }
    return best.empty() && !points.empty() ? points.back() : best;
}

TrashPlaces TrashPlaces::Real()
{
    TrashPlaces places;
    places.homeTrash = HomeTrashPath();
    places.topDirOf = [](dev_t dev, const std::string& pathHint) {
        return MountPointOf(ReadMountInfo(), dev, pathHint);
    };
    places.topDirsOf = [](dev_t dev) { return MountPointsOf(ReadMountInfo(), dev); };
    return places;
}

CTrashFolders::CTrashFolders(TrashPlaces p) : places(std::move(p)), uid(std::to_string(::geteuid())) {}

bool CTrashFolders::Holds(dev_t dev, ino_t ino, const std::string& name)
{
    if (topDirs.empty())
        LookAtHome();
    if (topDirs.find(dev) == topDirs.end()) {
        std::vector<std::string>& tops = topDirs[dev];
        if (places.topDirsOf)
            tops = places.topDirsOf(dev);
        else if (places.topDirOf)
            tops = {places.topDirOf(dev, std::string())};
        LookAt(dev);
    }
    const std::pair<dev_t, ino_t> key{dev, ino};
    if (found.count(key))
        return true;
    // Made since it was first looked for: only a folder of a trash's name can be one.
    const size_t slash = places.homeTrash.rfind('/');
    if (slash != std::string::npos && name == places.homeTrash.substr(slash + 1))
        LookAtHome();
    else if (name == uid || name == ".Trash-" + uid)
        LookAt(dev);
    else
        return false;
    return found.count(key) != 0;
}

void CTrashFolders::LookAtHome()
{
    // Followed as the mover follows it: a data home may be a link.
    struct stat st;
    if (!places.homeTrash.empty() && ::stat(places.homeTrash.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        found.insert({st.st_dev, st.st_ino});
}

// The folders the mover would take on dev: never a link, the user's own,
// and a shared .Trash only with its sticky bit.
void CTrashFolders::LookAt(dev_t dev)
{
    for (const std::string& top : topDirs[dev]) {
        const int topFd = top.empty() ? -1 : ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (topFd < 0)
            continue;
        struct stat st;
        auto ownFolder = [&](int dirFd, const char* folder) {
            if (::fstatat(dirFd, folder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev &&
                st.st_uid == ::geteuid())
                found.insert({st.st_dev, st.st_ino});
        };
        if (::fstat(topFd, &st) == 0 && st.st_dev == dev) {
            ownFolder(topFd, (".Trash-" + uid).c_str());
            const int shared = ::openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (shared >= 0) {
                if (::fstat(shared, &st) == 0 && (st.st_mode & S_ISVTX) && st.st_dev == dev)
                    ownFolder(shared, uid.c_str());
                ::close(shared);
            }
        }
        ::close(topFd);
    }
}

std::string TrashInfoEscape(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                           std::strchr("/-_.!~*'()", c) != nullptr;
        if (plain && b != 0) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

int CTrashMover::TrashDir::Put(const CleanerTarget& target, const std::string& path, std::string& reason)
{
    std::string original = path;
    if (!topDir.empty()) {
        const std::string prefix = topDir == "/" ? topDir : topDir + "/";
        if (original.compare(0, prefix.size(), prefix) == 0)
            original.erase(0, prefix.size());
    }
    const std::string info =
        "[Trash Info]\nPath=" + TrashInfoEscape(original) + "\nDeletionDate=" + LocalDeletionDate() + "\n";

    const std::string name = target.name;
    auto next = nextNumber.find(name);
    int number = next == nextNumber.end() ? 1 : next->second;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt, ++number) {
        const std::string trashName = TrashName(name, number);
        const std::string infoName = trashName + kInfoEnding;
        // The record first, made exclusively: it claims the name.
        const int fd = ::openat(infoFd, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            reason = "its record cannot be made in " + where + "/info: " + Why(error);
            return error;
        }
        const bool written = WriteAll(fd, info);
        const int writeError = written ? 0 : (errno ? errno : EIO);
        if (::close(fd) != 0 || !written) {
            const int error = writeError ? writeError : EIO;
            ::unlinkat(infoFd, infoName.c_str(), 0);
            reason = "its record cannot be written in " + where + "/info: " + Why(error);
            return error;
        }
        const int error = RenameNoReplace(target.dirFd, target.name, filesFd, trashName.c_str());
        if (error == 0) {
            if (number > 1)
                nextNumber[name] = number + 1;
            return 0;
        }
        ::unlinkat(infoFd, infoName.c_str(), 0);
        if (error == EEXIST) // a file without its record holds the name
            continue;
        reason = "it cannot be moved into " + where + "/files: " + Why(error);
        return error;
    }
    reason = "no free name for it in " + where;
    return EEXIST;
}

CTrashMover::CTrashMover(Places p) : places(std::move(p)) {}

CTrashMover::~CTrashMover() = default;

CTrashMover::TrashDir* CTrashMover::TrashFor(dev_t dev, bool home, const std::string& path, int& error,
                                             std::string& reason)
{
    std::unique_ptr<TrashDir>& slot = trashes[{dev, home}];
    if (!slot) {
        slot = std::make_unique<TrashDir>();
        TrashDir& t = *slot;
        int trashFd = -1;
        if (home) {
            // The home trash is made when missing, as a desktop does.
            t.where = places.homeTrash;
            MakeFolders(places.homeTrash);
            trashFd = ::open(places.homeTrash.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            if (trashFd < 0)
                t.error = errno;
            else if (::fstat(trashFd, &st) != 0 || st.st_dev != dev)
                t.error = EXDEV;
            if (t.error) {
                t.failure = "the trash " + places.homeTrash + " cannot be used: " + Why(t.error);
                if (trashFd >= 0)
                    ::close(trashFd);
                trashFd = -1;
            }
        } else {
            // Another disk: $topdir/.Trash/$uid when an administrator made
            // .Trash (a real folder with the sticky bit), else $topdir/.Trash-$uid.
            const std::string top = places.topDirOf ? places.topDirOf(dev, path) : std::string();
            t.topDir = top;
            const int topFd = top.empty() ? -1 : ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            if (top.empty()) {
                t.error = ENOENT;
                t.failure = "no trash on its file system: its mount point is not known";
            } else if (topFd < 0 || ::fstat(topFd, &st) != 0 || st.st_dev != dev) {
                t.error = topFd < 0 ? errno : EXDEV;
                t.failure = "no trash on its file system: " + top + " cannot be used: " + Why(t.error);
            } else {
                const std::string uid = std::to_string(::geteuid());
                const int shared = ::openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (shared >= 0) {
                    int ignored = 0;
                    if (::fstat(shared, &st) == 0 && (st.st_mode & S_ISVTX) && st.st_dev == dev) {
                        trashFd = OpenTrashFolder(shared, uid.c_str(), true, dev, ignored);
                        t.where = (top == "/" ? "" : top) + "/.Trash/" + uid;
                    }
                    ::close(shared);
                }
                if (trashFd < 0) {
                    const std::string own = ".Trash-" + uid;
                    t.where = (top == "/" ? "" : top) + "/" + own;
                    trashFd = OpenTrashFolder(topFd, own.c_str(), true, dev, t.error);
                    if (trashFd < 0)
                        t.failure = "no trash on its file system: " + t.where + " cannot be used: " + Why(t.error);
                }
            }
            if (topFd >= 0)
                ::close(topFd);
        }
        if (trashFd >= 0) {
            t.filesFd = OpenTrashFolder(trashFd, "files", !home, dev, t.error);
            if (t.filesFd >= 0)
                t.infoFd = OpenTrashFolder(trashFd, "info", !home, dev, t.error);
            if (t.infoFd < 0)
                t.failure = "the trash " + t.where + " cannot be used: " + Why(t.error);
            ::close(trashFd);
        }
    }
    if (slot->infoFd < 0) {
        error = slot->error ? slot->error : EIO;
        reason = slot->failure;
        return nullptr;
    }
    return slot.get();
}

int CTrashMover::Move(const CleanerTarget& target, std::string& reason)
{
    struct stat st;
    if (::fstatat(target.dirFd, target.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        reason = Why(error);
        return error;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "a folder is not moved to the trash";
        return EISDIR;
    }
    if (!homeDevKnown)
        homeDevKnown = !places.homeTrash.empty() && DeviceAt(places.homeTrash, homeDev);
    const bool home = homeDevKnown && st.st_dev == homeDev;
    int error = 0;
    const std::string path = CurrentPath(target);
    TrashDir* trash = TrashFor(st.st_dev, home, path, error, reason);
    if (trash)
        error = trash->Put(target, path, reason);
    // The home trash's disk mounted a second time: the mount the file was
    // reached through has a trash of its own.
    if (home && error == EXDEV) {
        reason.clear();
        trash = TrashFor(st.st_dev, false, path, error, reason);
        if (trash)
            error = trash->Put(target, path, reason);
    }
    return error;
}

CleanerRemoveProc TrashRemoval()
{
    auto mover = std::make_shared<CTrashMover>(TrashPlaces::Real());
    return [mover](const CleanerTarget& target, std::string& reason) { return mover->Move(target, reason); };
}

CleanerTrashTest TrashFolderTest(TrashPlaces places)
{
    auto folders = std::make_shared<CTrashFolders>(std::move(places));
    return [folders](dev_t dev, ino_t ino, const std::string& name) { return folders->Holds(dev, ino, name); };
}
