#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace kx {

SingleInstance::SingleInstance(const std::string& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = (dir + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".lock")).toStdString();
    lock = std::make_unique<QLockFile>(QString::fromStdString(path));
    // Stale locks are those of dead processes, which QLockFile detects itself.
    lock->setStaleLockTime(0);
    owned = lock->tryLock(0);
}

SingleInstance::~SingleInstance() { Release(); }

void SingleInstance::Release()
{
    if (owned && lock)
        lock->unlock();
    owned = false;
}

} // namespace kx
