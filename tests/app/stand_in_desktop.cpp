// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in desktop on a test's private session bus, for Korvex on a
// headless Wayland compositor: the GlobalShortcuts portal, and a tray host
// (StatusNotifierWatcher) like a Plasma session's. Each event is a line on
// standard output ("ready", "session PATH", "bind ID TRIGGER", "tray
// SERVICE", "pressed"); calling org.korvex.StandIn.Press on the portal's
// object presses the shortcut. Usage: stand_in_desktop [--no-tray] (the bus
// comes from DBUS_SESSION_BUS_ADDRESS).
#include "tests/common/StandInPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace {

// Runs the portal and the tray host as virtual D-Bus objects on one connection and reports what
// reaches them. Calls arrive through the event loop, each object answers those it knows, and Say
// prints the event. Say flushes every line, because output to a pipe is otherwise held back in a
// buffer and a test waiting for a line would hang. "ready" is printed only after both objects
// report that they are registered, so a reader should wait for it before starting the program
// under test.
void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Portal : public StandInPortal {
public:
    using StandInPortal::StandInPortal;
    // Handles the test-only Press call here and leaves everything else to the base class, whose
    // log is then echoed.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.korvex.StandIn") && message.member() == QLatin1String("Press")) {
            Press();
            Say(QStringLiteral("pressed"));
            connection.send(message.createReply());
            return true;
        }
        // One call may add no entry or several. With 2 entries before and 4 after, entries 2 and 3
        // are printed, so none appears twice.
        const int before = int(log.size());
        const bool handled = StandInPortal::handleMessage(message, connection);
        for (int i = before; i < log.size(); ++i)
            Say(log[i]);
        return handled;
    }
};

// org.kde.StatusNotifierWatcher: the tray host that Qt's tray icon looks
// for on the session bus.
class TrayWatcher : public QDBusVirtualObject {
public:
    // Serves as both the bus name and the interface name of the signal sent below, so the two stay
    // equal.
    static constexpr const char* kService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kPath = "/StatusNotifierWatcher";

    explicit TrayWatcher(const QDBusConnection& c) : bus(c)
    {
        // The object is registered before the name is claimed, so a client that sees the name
        // appear finds something to talk to. If the first step fails, the name is not requested.
        registered =
            bus.registerVirtualObject(QLatin1String(kPath), this) && bus.registerService(QLatin1String(kService));
    }
    bool Registered() const { return registered; }

    QString introspect(const QString&) const override
    {
        // The property types given here, a string list, a boolean and an integer, must match what
        // Property returns.
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierItemUnregistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            // Get passes the interface first and the property second. GetAll has no second
            // argument, so this is then an empty string and is not used.
            const QString name = message.arguments().value(1).toString();
            if (member == QLatin1String("Get")) {
                // The Properties interface defines the result of Get as a variant, hence the extra
                // QDBusVariant wrapper around the value.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Property(name)))));
                return true;
            }
            if (member == QLatin1String("GetAll")) {
                QVariantMap all;
                for (const char* p :
                     {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"})
                    all.insert(QLatin1String(p), Property(QLatin1String(p)));
                connection.send(message.createReply(all));
                return true;
            }
        }
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            QString service = message.arguments().value(0).toString();
            // An item may register with an object path instead of a bus name. The sender's unique
            // name is then put in front, so "/Item" from ":1.7" is stored as ":1.7/Item".
            if (service.startsWith(QLatin1Char('/')))
                service = message.service() + service;
            // Repeated registrations are not merged: the same service registered twice is listed
            // twice.
            items << service;
            Say("tray " + service);
            connection.send(message.createReply());
            // Announces the item in the same form as it is stored, after the caller has had its
            // reply.
            QDBusMessage s = QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kService),
                                                        QStringLiteral("StatusNotifierItemRegistered"));
            s << service;
            bus.send(s);
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    // Shared by Get and GetAll, so both give the same values; an unknown name yields an invalid
    // QVariant.
    QVariant Property(const QString& name) const
    {
        if (name == QLatin1String("RegisteredStatusNotifierItems"))
            return items;
        if (name == QLatin1String("IsStatusNotifierHostRegistered"))
            return true;
        if (name == QLatin1String("ProtocolVersion"))
            return 0;
        return {};
    }

    QDBusConnection bus;
    QStringList items;
    bool registered = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Held by pointer because it may not exist: with --no-tray it stays null and the name is never
    // claimed.
    std::unique_ptr<TrayWatcher> tray;
    if (!app.arguments().contains(QStringLiteral("--no-tray")))
        tray = std::make_unique<TrayWatcher>(bus);
    Portal portal(bus);
    // A missing tray is no failure, but one that could not register is, and so is a portal that
    // could not.
    if ((tray && !tray->Registered()) || !portal.Registered()) {
        std::fprintf(stderr, "cannot take the desktop's names on the bus\n");
        return 1;
    }
    Say(QStringLiteral("ready"));
    return app.exec();
}
