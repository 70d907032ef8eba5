#include "hash/HashEngineLoader.h"

#include "media/MediaLoader.h" // ExecutableFolder

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

const char kUnavailable[] = "Hashing is unavailable: ";

// How far the file must reach for what its program headers describe; 0 when
// it is no ELF file of this machine's class (dlopen then says what it is).
// dlopen maps the segments as described, and touching a page past the end
// of a file cut short (a copy or an install that did not finish) is SIGBUS,
// so such a file never reaches it.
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

struct ModuleAnswer {
    tqarith::NewHashEngineFn make = nullptr;
    std::string path; // the file opened, for the reasons given later
    std::string why;
};

ModuleAnswer OpenModule(const std::string& folder)
{
    ModuleAnswer a;
    if (folder.empty()) {
        // A bare file name would send dlopen searching the library path.
        a.why = std::string(kUnavailable) + "the folder of " + kHashModuleFile + " is unknown";
        return a;
    }
    a.path = folder + (folder.back() == '/' ? "" : "/") + kHashModuleFile;
    // Not blocking: a FIFO in its place would hold the page until a writer came.
    const int fd = open(a.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        a.why = kUnavailable + a.path +
                (errno == ENOENT ? std::string(" is missing") : ": " + std::string(std::strerror(errno)));
        return a;
    }
    struct stat st{};
    const bool file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::uint64_t extent = file ? ElfExtent(fd) : 0;
    close(fd);
    if (!file) {
        a.why = kUnavailable + a.path + " is not a file";
        return a;
    }
    if (extent > std::uint64_t(st.st_size)) {
        a.why = kUnavailable + a.path + " is cut short (" + std::to_string(st.st_size) + " of " +
                std::to_string(extent) + " bytes)";
        return a;
    }
    // Never closed: a stopped run's thread may still be inside the engine.
    void* handle = dlopen(a.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        a.why = kUnavailable + (text ? std::string(text) : a.path + " cannot be loaded");
        return a;
    }
    dlerror();
    void* entry = dlsym(handle, tqarith::kHashEngineEntry);
    if (!entry) {
        const char* text = dlerror();
        a.why = kUnavailable + (text ? std::string(text) : a.path + " has no " + tqarith::kHashEngineEntry);
        return a;
    }
    a.make = reinterpret_cast<tqarith::NewHashEngineFn>(entry);
    return a;
}

const ModuleAnswer& Answer(const std::string& folder)
{
    static std::mutex m;
    static std::map<std::string, ModuleAnswer> answers;
    std::lock_guard<std::mutex> lock(m);
    auto it = answers.find(folder);
    if (it == answers.end())
        it = answers.emplace(folder, OpenModule(folder)).first;
    return it->second; // map nodes stay put; an answer is never changed
}

} // namespace

tqarith::NewHashEngineFn LoadHashModule(const std::string& folder, std::string& why)
{
    const ModuleAnswer& a = Answer(folder);
    why = a.why;
    return a.make;
}

std::unique_ptr<tqarith::IHashEngine> NewHashEngineIn(const std::string& folder, std::string& why)
{
    const ModuleAnswer& a = Answer(folder);
    why = a.why;
    if (!a.make)
        return nullptr;
    std::unique_ptr<tqarith::IHashEngine> engine(a.make());
    if (!engine)
        why = kUnavailable + a.path + " made no engine";
    return engine;
}

std::unique_ptr<tqarith::IHashEngine> NewHashEngine(std::string& why)
{
    static const std::string folder = ExecutableFolder();
    return NewHashEngineIn(folder, why);
}

} // namespace kx
