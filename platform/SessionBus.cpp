// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SessionBus.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kx {

namespace {

// Decides from the environment and the file system, without any D-Bus call, whether a session bus
// can be expected. The standard socket path, empty when there is no runtime folder, feeds both the
// check for a bus and the address made up when there is none. That address is then put in the
// process environment, where the D-Bus library reads it.
QString StandardSocket(const QProcessEnvironment& env)
{
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/bus");
}

// D-Bus addresses escape every byte outside a small safe set as %XX.
QByteArray EscapeAddressValue(const QByteArray& value)
{
    QByteArray out;
    for (const char c : value) {
        // A space becomes %20. The cast to uchar below keeps bytes from 0x80 up from turning into
        // negative numbers.
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (safe)
            out += c;
        else
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

bool SessionBusConfigured(const QProcessEnvironment& env)
{
    if (!env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return true;
    const QString socket = StandardSocket(env);
    return !socket.isEmpty() && QFileInfo::exists(socket);
}

QByteArray UnreachableSessionBusAddress(const QProcessEnvironment& env, const QString& binDir)
{
    const QString socket = StandardSocket(env);
    // Without a runtime folder there is no path to name, and a configured bus must not be
    // overridden.
    if (socket.isEmpty() || SessionBusConfigured(env))
        return {};
    // The library looks for dbus-launch in its own folder, then along PATH.
    QStringList dirs{binDir};
    dirs += env.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), dirs).isEmpty())
        return {};
    return "unix:path=" + EscapeAddressValue(QFile::encodeName(socket));
}

void SkipFutileBusAutolaunch()
{
    const QByteArray address = UnreachableSessionBusAddress(QProcessEnvironment::systemEnvironment());
    // An empty result leaves the environment untouched.
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

} // namespace kx
