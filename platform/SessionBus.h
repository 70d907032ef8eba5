// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the session bus. With no address in the environment and no socket
// at the standard place in the runtime folder, the D-Bus library forks and
// runs dbus-launch at the first D-Bus call (Qt's accessibility bridge makes
// one as soon as the first widget is given a text).
#include <QByteArray>
#include <QProcessEnvironment>

namespace kx {

// True when the environment names a bus or the standard socket exists: the
// program asks before connecting, so it never makes the D-Bus library start
// a bus of its own.
bool SessionBusConfigured(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The address to give the D-Bus library when no bus is configured and there
// is no dbus-launch to start one: the standard socket's, so D-Bus calls fail
// at once instead of forking a helper that cannot run (a bus started there
// later is still found). Empty when the library should go its own way.
// binDir: where the D-Bus library was built to find dbus-launch first.
QByteArray UnreachableSessionBusAddress(const QProcessEnvironment& env,
                                        const QString& binDir = QStringLiteral("/usr/bin"));

// Sets that address for this process; call before any thread starts.
void SkipFutileBusAutolaunch();

} // namespace kx
