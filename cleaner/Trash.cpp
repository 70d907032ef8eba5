#include "cleaner/Trash.h"

#include <cerrno>
#include <mutex>
#include <string>

#include <dlfcn.h>
// For the types only: GIO is opened at the first trash, so a run that trashes
// nothing never loads it.
#include <gio/gio.h>

struct CTrash::Gio {
    GFile* (*newForPath)(const char*) = nullptr;
    gboolean (*trash)(GFile*, GCancellable*, GError**) = nullptr;
    void (*unref)(gpointer) = nullptr;
    void (*errorFree)(GError*) = nullptr;
    GQuark (*ioErrorQuark)() = nullptr;
    std::string failure; // why GIO cannot be used; "" when it can
};

namespace {

template <typename F>
bool Resolve(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

int ErrnoOf(const CTrash::Gio& gio, const GError* error)
{
    if (!error || error->domain != gio.ioErrorQuark())
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    default: return EIO;
    }
}

} // namespace

CTrash::CTrash(std::string gioLibrary) : library(std::move(gioLibrary)) {}

CTrash::~CTrash() = default;

// Loaded once, by whichever thread trashes first; the library is never
// unloaded.
const CTrash::Gio& CTrash::Load()
{
    std::call_once(once, [this] {
        gio = std::make_unique<Gio>();
        Gio* loaded = gio.get();
        void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* text = dlerror();
            loaded->failure = "GIO could not be loaded: " + std::string(text ? text : library);
            return;
        }
        // The GObject and GLib functions come through GIO's own dependencies.
        if (!Resolve(lib, "g_file_new_for_path", loaded->newForPath) ||
            !Resolve(lib, "g_file_trash", loaded->trash) || !Resolve(lib, "g_object_unref", loaded->unref) ||
            !Resolve(lib, "g_error_free", loaded->errorFree) ||
            !Resolve(lib, "g_io_error_quark", loaded->ioErrorQuark)) {
            const char* text = dlerror();
            loaded->failure = "GIO could not be loaded: " + std::string(text ? text : "a function is missing");
        }
    });
    return *gio;
}

int CTrash::Move(const std::string& path, std::string& reason)
{
    const Gio& gio = Load();
    if (!gio.failure.empty()) {
        reason = gio.failure;
        return ENOTSUP;
    }
    GFile* file = gio.newForPath(path.c_str());
    GError* error = nullptr;
    const gboolean moved = gio.trash(file, nullptr, &error);
    gio.unref(file);
    if (moved)
        return 0;
    const int code = ErrnoOf(gio, error);
    reason = error && error->message ? error->message : "";
    if (error)
        gio.errorFree(error);
    return code;
}
