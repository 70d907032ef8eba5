#include "cleaner/Trash.h"

#include <cerrno>
#include <gio/gio.h>

namespace {

int ErrnoOf(const GError* error)
{
    if (!error || error->domain != G_IO_ERROR)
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

int MoveToTrash(const std::string& path, std::string& reason)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const gboolean moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved)
        return 0;
    const int code = ErrnoOf(error);
    reason = error && error->message ? error->message : "";
    if (error)
        g_error_free(error);
    return code;
}

int TrashTarget(const CleanerTarget& target, std::string& reason)
{
    return MoveToTrash(target.path, reason);
}
