#include "cleaner/Trash.h"

#include <cerrno>
#include <mutex>
#include <string>

#include <dlfcn.h>
// For the types only: GIO is opened at the first trash, so a run that trashes
// nothing never loads it.
#include <gio/gio.h>

namespace {

std::string gioLibrary = "libgio-2.0.so.0";

struct Gio {
    GFile* (*newForPath)(const char*) = nullptr;
    gboolean (*trash)(GFile*, GCancellable*, GError**) = nullptr;
    void (*unref)(gpointer) = nullptr;
    void (*errorFree)(GError*) = nullptr;
    GQuark (*ioErrorQuark)() = nullptr;
    std::string failure; // why GIO cannot be used; "" when it can
};

template <typename F>
bool Resolve(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// Loaded once, by whichever thread trashes first; never unloaded.
const Gio& LoadGio()
{
    static Gio gio;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen(gioLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* text = dlerror();
            gio.failure = "GIO could not be loaded: " + std::string(text ? text : gioLibrary);
            return;
        }
        // The GObject and GLib functions come through GIO's own dependencies.
        if (!Resolve(lib, "g_file_new_for_path", gio.newForPath) || !Resolve(lib, "g_file_trash", gio.trash) ||
            !Resolve(lib, "g_object_unref", gio.unref) || !Resolve(lib, "g_error_free", gio.errorFree) ||
            !Resolve(lib, "g_io_error_quark", gio.ioErrorQuark)) {
            const char* text = dlerror();
            gio.failure = "GIO could not be loaded: " + std::string(text ? text : "a function is missing");
        }
    });
    return gio;
}

int ErrnoOf(const Gio& gio, const GError* error)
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

void SetGioLibrary(const std::string& soname)
{
    gioLibrary = soname;
}

int MoveToTrash(const std::string& path, std::string& reason)
{
    const Gio& gio = LoadGio();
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

int TrashTarget(const CleanerTarget& target, std::string& reason)
{
    return MoveToTrash(target.path, reason);
}
