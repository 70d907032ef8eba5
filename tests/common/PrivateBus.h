#pragma once
// A private session bus for one test: a dbus-daemon of its own, with no
// service activation, so nothing of the machine's desktop (a portal, a
// notification daemon) is ever started or reached. Stopped with the object.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

class PrivateBus {
public:
    PrivateBus()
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
        f.write(QString::fromLatin1(kConfig).arg(folder.filePath(QStringLiteral("bus"))).toUtf8());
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
