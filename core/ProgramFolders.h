// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the running program finds its modules and help pages and keeps its
// settings, decided once at start from the folder of the executable.
//
// Two layouts:
// - portable (the build's bin/ or a copy of it): the modules and help/ sit
//   beside korvex; the settings in config/ beside it when that folder can be
//   written (or made), otherwise in $XDG_CONFIG_HOME/korvex;
// - installed (<prefix>/bin/korvex beside <prefix>/lib/korvex/): the modules
//   in that private folder, the help pages in <prefix>/share/korvex/help, the
//   settings always in $XDG_CONFIG_HOME/korvex (default ~/.config/korvex), so
//   that a run as root never writes into the program's folder.
// The settings files keep their names and contents in either place.
#include <string>

namespace kx {

struct ProgramFolders {
    std::string exe;     // folder of the executable
    std::string modules; // libplosk.so, libTqArith.so, libkorvex_gst.so
    std::string config;  // config.xml, timer.xml, autodel.xml, media.xml
    std::string help;    // the help pages (index.htm, Korvex/source/...)
    bool installed = false;
};

// The portable layout of a program in exeDir, whatever can be written there.
ProgramFolders PortableFolders(const std::string& exeDir);

// The folders of a program in exeDir. xdgConfigHome and home are the
// environment's values (null or empty when unset; a relative
// XDG_CONFIG_HOME counts as unset). Looks at the file system: whether
// config/ beside the program can be written is found by creating and
// removing a file in it, which answers right for root and for read-only
// file systems alike. Creates no folder.
ProgramFolders FoldersFor(const std::string& exeDir, const char* xdgConfigHome, const char* home);

// The running program's folders, decided on the first call from the
// executable's path and the process's environment.
const ProgramFolders& RunningFolders();

} // namespace kx
