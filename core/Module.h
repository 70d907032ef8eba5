// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared libraries korvex does not link, opened at their first use. An open
// library is never closed: threads it starts may outlive any owner that
// could close it, and its constructors may have registered exit handlers.
#include <string>

namespace kx {

class Module {
public:
    // The library file at path. A file that is not a regular one, or that
    // ends before its own headers say, is refused before dlopen sees it:
    // dlopen would block on a FIFO and die of SIGBUS on a file cut short.
    static Module File(const std::string& path);
    // A system library by its soname ("libcrypto.so.3"), found by dlopen's
    // own search of the library path. A name with a slash is a file and is
    // opened as File opens one.
    static Module System(const std::string& soname);

    Module() = default; // nothing open

    // Whether this process has the library at path loaded already; opens
    // nothing.
    static bool Loaded(const std::string& path);

    bool IsOpen() const { return handle != nullptr; }
    // The address of name, or null with Error() saying "<library> has no <name>".
    void* Symbol(const char* name);
    // The same, typed; false when it is missing (fn is then null).
    template <class Fn> bool Symbol(const char* name, Fn& fn)
    {
        fn = reinterpret_cast<Fn>(Symbol(name));
        return fn != nullptr;
    }
    // Why the open or the last Symbol failed; it names the library.
    const std::string& Error() const { return error; }

private:
    void* handle = nullptr;
    std::string name;
    std::string error;
};

// The folder of the running executable ("" when it cannot be read).
std::string ExecutableFolder();

// The function entry of the module file in folder, opened by Module::File,
// or null with the reason in why, which starts with prefix and names the
// file looked for. The answer for a folder and file never changes.
void* ModuleEntry(const std::string& folder, const char* file, const char* entry, const std::string& prefix,
                  std::string& why);

} // namespace kx
