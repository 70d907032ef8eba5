// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private session bus for one test: a dbus-daemon of its own, with no
// service activation, so nothing of the machine's desktop (a portal, a
// notification daemon) is ever started or reached. Stopped with the object.
// It listens on `socket` where one is given (an address a test must know
// before it starts), else in a folder of its own.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

class PrivateBus {
public:
    explicit PrivateBus(const QString& socket = QString())
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            error = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString config = folder.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write ") + config;
            return;
        }
        f.write(QString::fromLatin1(kConfig)
                    .arg(socket.isEmpty() ? folder.filePath(QStringLiteral("bus")) : socket)
                    .toUtf8());
        f.close();
        daemon.start(program, {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address"});
        if (!daemon.waitForStarted(10000)) {
            error = daemon.errorString();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!daemon.canReadLine() && waited.elapsed() < 10000)
            daemon.waitForReadyRead(200);
        if (!daemon.canReadLine()) {
            error = QString::fromLocal8Bit(daemon.readAllStandardError());
            return;
        }
        address = QString::fromLocal8Bit(daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(5000)) {
                daemon.kill();
                daemon.waitForFinished(5000);
            }
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ok() const { return !address.isEmpty(); }
    QString Error() const { return error; }
    QString Address() const { return address; }
    // A connection of this process to the bus, under a name of its own.
    QDBusConnection Connect(const QString& name)
    {
        names << name;
        return QDBusConnection::connectToBus(address, name);
    }
    // A connection of its own for each use, so that no subscription or name
    // lingers from a test case to the next.
    QDBusConnection NewConnection() { return Connect(QStringLiteral("private-%1").arg(names.size() + 1)); }

    // Waits until what the service `peer` sent so far has reached `client`
    // and been handled: a call to the peer and back, then the events that
    // followed it.
    static bool Settle(const QDBusConnection& client, const QString& peer, int waitMs = 10000)
    {
        QDBusPendingCall call = client.asyncCall(QDBusMessage::createMethodCall(
            peer, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        QElapsedTimer waited;
        waited.start();
        while (!call.isFinished() && waited.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        return call.isFinished() && !call.isError();
    }

private:
    // Written out as a plain string: moc does not read raw string literals.
    static constexpr const char* kConfig =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:path=%1</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";

    QTemporaryDir folder;
    QProcess daemon;
    QString address;
    QString error;
    QStringList names;
};
