// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramFolders.h"
#include "core/Module.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Set by the build from its install folders; these are the defaults.
#ifndef KORVEX_MODULES_FROM_BIN
#define KORVEX_MODULES_FROM_BIN "../lib/korvex"
#endif
#ifndef KORVEX_HELP_FROM_BIN
#define KORVEX_HELP_FROM_BIN "../share/korvex/help"
#endif

namespace kx {

namespace {

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    return dir + (dir.back() == '/' ? "" : "/") + name;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder reached through "..", named without it (as messages show it).
std::string Resolved(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// access(W_OK) says yes to root in a read-only folder and cannot see every
// reason a write fails; a file actually made is the answer that counts.
bool CanCreateFilesIn(const std::string& dir)
{
    std::string probe = Join(dir, ".korvex-write-XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// $XDG_CONFIG_HOME/korvex, else $HOME/.config/korvex; empty when neither
// names an absolute folder.
std::string UserConfigFolder(const char* xdgConfigHome, const char* home)
{
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return Join(xdgConfigHome, "korvex");
    if (home && home[0] == '/')
        return Join(Join(home, ".config"), "korvex");
    return {};
}

} // namespace

ProgramFolders PortableFolders(const std::string& exeDir)
{
    ProgramFolders f;
    f.exe = exeDir;
    f.modules = exeDir;
    f.config = Join(exeDir, "config");
    f.help = Join(exeDir, "help");
    return f;
}

ProgramFolders FoldersFor(const std::string& exeDir, const char* xdgConfigHome, const char* home)
{
    ProgramFolders f = PortableFolders(exeDir);
    const std::string privateLibs = Join(exeDir, KORVEX_MODULES_FROM_BIN);
    f.installed = !exeDir.empty() && IsFolder(privateLibs);
    if (f.installed)
        f.modules = Resolved(privateLibs);
    if (!IsFolder(f.help)) {
        const std::string shared = Join(exeDir, KORVEX_HELP_FROM_BIN);
        if (IsFolder(shared))
            f.help = Resolved(shared);
    }

    const std::string user = UserConfigFolder(xdgConfigHome, home);
    if (user.empty())
        return f; // nowhere else to go: beside the program, as it always was
    if (f.installed) {
        f.config = user;
        return f;
    }
    struct stat st {};
    bool beside = false;
    if (::stat(f.config.c_str(), &st) == 0)
        beside = S_ISDIR(st.st_mode) && CanCreateFilesIn(f.config);
    else if (errno == ENOENT)
        beside = CanCreateFilesIn(exeDir);
    if (!beside)
        f.config = user;
    return f;
}

const ProgramFolders& RunningFolders()
{
    static const ProgramFolders folders = [] {
        const char* home = std::getenv("HOME");
        std::string fromPasswd;
        if (!home || !*home) {
            if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
                fromPasswd = pw->pw_dir;
            home = fromPasswd.c_str();
        }
        std::string exe = ExecutableFolder();
        if (exe.empty())
            exe = ".";
        return FoldersFor(exe, std::getenv("XDG_CONFIG_HOME"), home);
    }();
    return folders;
}

} // namespace kx
