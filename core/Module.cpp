// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Module.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

// How far the file must reach for what its program headers describe; 0 when
// it is no ELF file of this machine's class (dlopen then says what it is).
std::uint64_t ElfExtent(int fd)
{
    ElfW(Ehdr) eh{};
    if (pread(fd, &eh, sizeof eh, 0) != ssize_t(sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) || eh.e_phentsize != sizeof(ElfW(Phdr)))
        return 0;
    std::uint64_t extent = eh.e_phoff + std::uint64_t(eh.e_phnum) * sizeof(ElfW(Phdr));
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        ElfW(Phdr) ph{};
        if (pread(fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof ph)) != ssize_t(sizeof ph))
            return extent; // past the end already
        const std::uint64_t end = ph.p_offset + ph.p_filesz;
        if (end < ph.p_offset)
            return UINT64_MAX; // wraps: no file is that long
        if (end > extent)
            extent = end;
    }
    return extent;
}

struct Answer {
    void* entry = nullptr;
    std::string why;
};

Answer Open(const std::string& folder, const char* file, const char* entryName, const std::string& prefix)
{
    Answer a;
    if (folder.empty()) {
        // A bare file name would send dlopen searching the library path.
        a.why = prefix + "the folder of " + file + " is unknown";
        return a;
    }
    Module module = Module::File(folder + (folder.back() == '/' ? "" : "/") + file);
    a.entry = module.IsOpen() ? module.Symbol(entryName) : nullptr;
    if (!a.entry)
        a.why = prefix + module.Error();
    return a;
}

} // namespace

Module Module::File(const std::string& path)
{
    Module m;
    m.name = path;
    // Not blocking: a FIFO in its place would hold the caller until a writer came.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m.error = path + (errno == ENOENT ? std::string(" is missing") : ": " + std::string(std::strerror(errno)));
        return m;
    }
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::uint64_t extent = regular ? ElfExtent(fd) : 0;
    close(fd);
    if (!regular) {
        m.error = path + " is not a file";
        return m;
    }
    if (extent > std::uint64_t(st.st_size)) {
        m.error = path + " is cut short (" + std::to_string(st.st_size) + " of " + std::to_string(extent) + " bytes)";
        return m;
    }
    m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) {
        const char* text = dlerror();
        m.error = text ? std::string(text) : path + " cannot be loaded";
    }
    return m;
}

Module Module::System(const std::string& soname)
{
    if (soname.find('/') != std::string::npos)
        return File(soname);
    Module m;
    m.name = soname;
    // RTLD_LOCAL: nothing else in the process binds to its symbols by accident.
    m.handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) {
        const char* text = dlerror();
        m.error = text ? std::string(text) : soname + ": cannot be loaded";
    }
    return m;
}

bool Module::Loaded(const std::string& path)
{
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h); // only the reference NOLOAD took
    return h != nullptr;
}

void* Module::Symbol(const char* symbol)
{
    if (!handle) {
        if (error.empty())
            error = "no library is open";
        return nullptr;
    }
    void* p = dlsym(handle, symbol);
    if (!p)
        error = name + " has no " + symbol;
    return p;
}

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

void* ModuleEntry(const std::string& folder, const char* file, const char* entry, const std::string& prefix,
                  std::string& why)
{
    static std::mutex m;
    static std::map<std::pair<std::string, std::string>, Answer> answers;
    std::lock_guard<std::mutex> lock(m);
    const auto key = std::make_pair(folder, std::string(file));
    auto it = answers.find(key);
    if (it == answers.end())
        it = answers.emplace(key, Open(folder, file, entry, prefix)).first;
    why = it->second.why;
    return it->second.entry;
}

} // namespace kx
