#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

SingleInstance::SingleInstance(const std::string& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = QFile::encodeName(dir + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".lock"))
               .toStdString();
    // An instance ending removes the file before it lets the lock go: a lock
    // taken on a file that is no longer at the path guards nothing, so the
    // path is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            heldElsewhere = errno == EWOULDBLOCK;
            ::close(fd);
            fd = -1;
            return;
        }
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino)
            return;
        ::close(fd);
        fd = -1;
    }
}

SingleInstance::~SingleInstance() { Release(); }

void SingleInstance::Release()
{
    if (fd < 0)
        return;
    ::unlink(path.c_str());
    ::close(fd);
    fd = -1;
}

} // namespace kx
