// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in notification server (org.freedesktop.Notifications) on a test's
// private bus: it records Notify and CloseNotification and sends the
// signals a user's clicks would make. Served on the connection given, from
// that thread's event loop.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class StandInNotifications : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    struct Notice {
        uint id = 0;
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
        int timeout = -1;
    };

    explicit StandInNotifications(const QDBusConnection& connection) : bus(connection)
    {
        registered =
            bus.registerVirtualObject(QLatin1String(kPath), this) && bus.registerService(QLatin1String(kService));
    }
    ~StandInNotifications() override
    {
        bus.unregisterService(QLatin1String(kService));
        bus.unregisterObject(QLatin1String(kPath));
    }
    bool Registered() const { return registered; }

    // The user clicks the action `key` of notice id.
    void InvokeAction(uint id, const QString& key) { Signal("ActionInvoked", {id, key}); }
    // The notice goes away (2: dismissed by the user, 3: closed by a call).
    void Closed(uint id, uint reason) { Signal("NotificationClosed", {id, reason}); }

    bool refuse = false; // answer Notify with an error
    QList<Notice> notices;
    QList<uint> closed; // CloseNotification calls, in order

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(kInterface))
            return false;
        const QList<QVariant> a = message.arguments();
        if (message.member() == QLatin1String("Notify") && message.signature() == QLatin1String("susssasa{sv}i")) {
            if (refuse) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                         QStringLiteral("refused by the stand-in")));
                return true;
            }
            Notice n;
            n.replaces = a[1].toUInt();
            // A replacement keeps the id of the notice it replaces.
            n.id = n.replaces ? n.replaces : uint(100 + notices.size());
            n.app = a[0].toString();
            n.icon = a[2].toString();
            n.summary = a[3].toString();
            n.body = a[4].toString();
            n.actions = a[5].toStringList();
            n.hints = qdbus_cast<QVariantMap>(a[6]);
            n.timeout = a[7].toInt();
            notices << n;
            connection.send(message.createReply(QVariant::fromValue(n.id)));
            return true;
        }
        if (message.member() == QLatin1String("CloseNotification") && message.signature() == QLatin1String("u")) {
            const uint id = a[0].toUInt();
            closed << id;
            connection.send(message.createReply());
            Closed(id, 3);
            return true;
        }
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{"actions", "body"}));
            return true;
        }
        return false;
    }

private:
    void Signal(const char* name, const QList<QVariant>& args)
    {
        QDBusMessage s =
            QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kInterface), QLatin1String(name));
        s.setArguments(args);
        bus.send(s);
    }

    QDBusConnection bus;
    bool registered = false;
};
