// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in desktop portal offering org.freedesktop.portal.GlobalShortcuts
// on a test's private bus: it records the session and the binding, answers
// through Request objects as the portal documents, and sends Activated when
// told. Served on the connection given, from that thread's event loop.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

// The stand-in's own a(sa{sv}) element, so the program's marshalling is
// checked against an independent one.
struct StandInShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(StandInShortcut)
inline QDBusArgument& operator<<(QDBusArgument& arg, const StandInShortcut& s)
{
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}
inline const QDBusArgument& operator>>(const QDBusArgument& arg, StandInShortcut& s)
{
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

class StandInPortal : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

    enum class Mode {
        Bind,          // binds what is asked, triggers as preferred
        NoInterface,   // a portal without GlobalShortcuts: every call is an error
        RefuseSession, // CreateSession answers 2 (failed)
        CancelBind,    // BindShortcuts answers 1 (the user cancelled)
        BindNothing,   // BindShortcuts answers 0 with no shortcut bound
        Silent,        // accepts the calls and never answers
    };

    struct Binding {
        QString session;
        QList<StandInShortcut> shortcuts;
        QString parentWindow;
        QVariantMap options;
    };

    explicit StandInPortal(const QDBusConnection& connection, Mode m = Mode::Bind) : mode(m), bus(connection)
    {
        qDBusRegisterMetaType<StandInShortcut>();
        qDBusRegisterMetaType<QList<StandInShortcut>>();
        registered = bus.registerVirtualObject(QLatin1String(kPath), this, QDBusConnection::SubPath) &&
                     bus.registerService(QLatin1String(kService));
    }
    ~StandInPortal() override
    {
        bus.unregisterService(QLatin1String(kService));
        bus.unregisterObject(QLatin1String(kPath));
    }
    bool Registered() const { return registered; }

    // The user presses the shortcut `id` of session (default: the last made).
    void Press(const QString& id = QStringLiteral("show-hide"), QString session = QString())
    {
        if (session.isEmpty())
            session = sessionHandle;
        QDBusMessage s =
            QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("Activated"));
        s << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(++pressed) << QVariantMap();
        bus.send(s);
    }

    Mode mode;
    QVariantMap sessionOptions; // CreateSession's options
    QString sessionHandle;      // the session made
    QList<Binding> bindings;
    QStringList closed; // paths whose Close was called
    QStringList log;    // one line per event, for a script to read

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("Close") && message.path() != QLatin1String(kPath)) {
            closed << message.path();
            log << "close " + message.path();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QLatin1String(kInterface))
            return false;
        if (mode == Mode::NoInterface) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such interface")));
            return true;
        }
        const QList<QVariant> a = message.arguments();
        // Request objects are named after the caller and its token.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        if (member == QLatin1String("CreateSession") && message.signature() == QLatin1String("a{sv}")) {
            sessionOptions = qdbus_cast<QVariantMap>(a[0]);
            const QString request = RequestPath(sender, sessionOptions.value("handle_token").toString());
            sessionHandle = QLatin1String(kPath) + "/session/" + sender + "/" +
                            sessionOptions.value("session_handle_token").toString();
            log << "session " + sessionHandle;
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            QVariantMap results;
            results.insert("session_handle", sessionHandle); // a string, as the portal sends it
            if (mode != Mode::Silent)
                Response(request, mode == Mode::RefuseSession ? 2 : 0, results);
            return true;
        }
        if (member == QLatin1String("BindShortcuts") && message.signature() == QLatin1String("oa(sa{sv})sa{sv}")) {
            Binding b;
            b.session = a[0].value<QDBusObjectPath>().path();
            a[1].value<QDBusArgument>() >> b.shortcuts;
            b.parentWindow = a[2].toString();
            b.options = qdbus_cast<QVariantMap>(a[3]);
            bindings << b;
            for (const StandInShortcut& s : b.shortcuts)
                log << "bind " + s.id + " " + s.properties.value("preferred_trigger").toString();
            const QString request = RequestPath(sender, b.options.value("handle_token").toString());
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            QList<StandInShortcut> bound;
            if (mode != Mode::BindNothing)
                for (StandInShortcut s : b.shortcuts) {
                    s.properties.insert("trigger_description", QStringLiteral("Alt+F5"));
                    s.properties.remove("preferred_trigger");
                    bound << s;
                }
            QVariantMap results;
            results.insert("shortcuts", QVariant::fromValue(bound));
            if (mode != Mode::Silent)
                Response(request, mode == Mode::CancelBind ? 1 : 0, results);
            return true;
        }
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                 "No method " + member));
        return true;
    }

private:
    static QString RequestPath(const QString& sender, const QString& token)
    {
        return QLatin1String(kPath) + "/request/" + sender + "/" + token;
    }
    void Response(const QString& request, uint code, const QVariantMap& results)
    {
        QDBusMessage s = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                    QStringLiteral("Response"));
        s << code << results;
        bus.send(s);
    }

    QDBusConnection bus;
    bool registered = false;
    qulonglong pressed = 0;
};
