// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

// Replaces a file's content through a locked temporary file, and sets copies of a file aside under
// numbered names. Both public operations first resolve symbolic links, so every later step works
// on the real file and its folder. Write clears old leftovers, then returns early when the content
// matches or a read-only mark forbids the change; only after that does it create, fill, sync and
// rename. Each operation resets the shared error text at its start.
const char kTempInfix[] = ".korvex-tmp-";
const int kTempRandomChars = 6;
// Kept copies: .bad, .bad.1, ... .bad.999.
const int kMaxKeptCopies = 1000;

// "a.xml" gives "." and "/a.xml" gives "/", so the result can always be opened as a folder.
std::string dirOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inDir(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool writeAll(int fd, const std::string& data)
{
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the data: after 4096 of 10000 bytes the loop goes on with
        // the other 5904.
        p += n;
        left -= size_t(n);
    }
    return true;
}

// True when the regular file at path holds exactly data.
bool sameContent(const std::string& path, const std::string& data)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than data, so a longer file shows itself without being read whole: for 5 bytes
    // of data, a 9-byte file stops at got == 6 and the sizes differ.
    std::string have(data.size() + 1, '\0');
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, have.data() + got, have.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
        if (got == have.size())
            break;
    }
    ::close(fd);
    return got == data.size() && have.compare(0, got, data) == 0;
}

// Removes "<base>.korvex-tmp-XXXXXX" files that a killed write left behind.
// A write holds a lock on its temporary file until it is renamed, so a file
// that can be locked belongs to nobody.
void removeStaleTemps(const std::string& dir, const std::string& base)
{
    const std::string prefix = base + kTempInfix;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    // Names are gathered first, so nothing is removed from the folder while readdir is still
    // walking it.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + kTempRandomChars && name.compare(0, prefix.size(), prefix) == 0)
            stale.push_back(name);
    }
    for (const std::string& name : stale) {
        const int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

void syncDir(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Refusals that mean "read-only" rather than "broken": permissions, the
// immutable attribute, a read-only mount.
bool refused(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// Read-only for this process, or marked read-only for everyone. The mark
// counts for root too, whom permissions would not stop: the user made it so.
bool readOnly(const std::string& path, const struct stat& st)
{
    // Mode 0444 is read-only at once; 0644 goes on to access, where an error such as ENOENT does
    // not count as read-only.
    return (st.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && refused(errno));
}

} // namespace

AtomicFile::AtomicFile(std::string p) : path(std::move(p)) {}

std::string AtomicFile::Target() const
{
    std::string at = path;
    // A loop of links never reaches a plain name, so it uses up the 40 hops and ends in the empty
    // result.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::vector<char> buf(size_t(std::max<off_t>(st.st_size, 0)) + 256);
        const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
        // readlink cuts a long text without an error, so a full buffer may hold only part of the
        // link and is not followed.
        if (n <= 0 || size_t(n) >= buf.size())
            return at;
        const std::string link(buf.data(), size_t(n));
        // A relative link counts from the folder of the link itself: /a/b pointing to ../c becomes
        // /a/../c.
        at = link[0] == '/' ? link : inDir(dirOf(at), link);
    }
    return {};
}

AtomicFile::Result AtomicFile::Write(const std::string& data, mode_t newMode)
{
    error.clear();
    const std::string target = Target();
    if (target.empty()) {
        error = std::strerror(ELOOP);
        return Result::Failed;
    }
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return Result::NotAFile;
    const mode_t mode = exists ? st.st_mode & 07777 : newMode;

    const std::string dir = dirOf(target);
    removeStaleTemps(dir, baseOf(target));
    // Compared before the read-only checks, so a read-only file that already holds the data
    // reports Unchanged.
    if (exists && sameContent(target, data))
        return Result::Unchanged;
    if (exists && readOnly(target, st))
        return Result::ReadOnlyFile;
    struct stat dirSt;
    if (::stat(dir.c_str(), &dirSt) == 0 && readOnly(dir, dirSt))
        return Result::ReadOnlyFolder;

    // Beside the target, so the rename stays on one file system.
    std::string tmp = target + kTempInfix + std::string(kTempRandomChars, 'X');
    // mkostemp fills in the X's inside tmp itself, so tmp afterwards holds the real name for the
    // rename and the unlink.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error = std::strerror(err);
        return refused(err) ? Result::ReadOnlyFolder : Result::Failed;
    }
    ::flock(fd, LOCK_EX); // in use: another write's clean-up leaves it alone
    // mkostemp creates the file with mode 0600, so the wanted mode is set here, untouched by the
    // umask. The fsync must come before the rename, or a crash could leave the target's name on
    // content that never reached the disk.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // Saved now, since the unlink and close below may change errno.
    int err = ok ? 0 : errno;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok)
        ::unlink(tmp.c_str());
    ::close(fd);
    if (!ok) {
        error = std::strerror(err);
        // An immutable file, or another's file in a folder with the sticky bit.
        return exists && refused(err) ? Result::ReadOnlyFile : Result::Failed;
    }
    // The rename is a change to the folder, so the folder is synced too; a failure here is ignored
    // and the result stays Written.
    syncDir(dir);
    return Result::Written;
}

std::string AtomicFile::KeepBadCopy(const std::string& bytes, mode_t mode)
{
    error.clear();
    const std::string target = Target();
    if (target.empty()) {
        error = std::strerror(ELOOP);
        return {};
    }
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        const std::string name = target + ".bad" + (n ? "." + std::to_string(n) : std::string());
        // link never replaces an existing name. The copy shares the file's data, yet a later Write
        // leaves it intact, because the rename puts a new file under the target's name instead of
        // changing the old one.
        if (::link(target.c_str(), name.c_str()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            return {};
        }
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (!ok)
            error = std::strerror(errno);
        // close can report a late write error; it counts only when nothing failed before, so the
        // first reason is kept.
        if (::close(fd) != 0 && ok) {
            error = std::strerror(errno);
            ok = false;
        }
        if (ok)
            return name;
        ::unlink(name.c_str());
        return {};
    }
    error = "the names up to .bad." + std::to_string(kMaxKeptCopies - 1) + " are taken";
    return {};
}

} // namespace kx
