// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for logind on a private bus: owns org.freedesktop.login1 and
// answers Manager.PowerOff by recording the call. Nothing is powered off.
// Usage: fake_logind ADDRESS MODE RECORD_FILE, MODE accept | refuse | silent.
// Prints "ready" once the name and the object are on the bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QTextStream>

#include <cstdio>

class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    FakeManager(QString mode, QString record) : mode(std::move(mode)), record(std::move(record)) {}

public slots:
    void PowerOff(bool interactive)
    {
        QFile f(record);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&f);
            out << "PowerOff interactive=" << (interactive ? "true" : "false")
                << " auth-allowed=" << (message().isInteractiveAuthorizationAllowed() ? "true" : "false")
                << "\n";
        }
        if (mode == "refuse")
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                           QStringLiteral("Permission denied"));
        else if (mode == "silent")
            setDelayedReply(true);  // and never answer
    }

private:
    QString mode;
    QString record;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: fake_logind ADDRESS accept|refuse|silent RECORD_FILE\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("bus"));
    FakeManager manager(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!bus.isConnected()
        || !bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                               QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "fake_logind: cannot serve on %s\n", argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_logind.moc"
