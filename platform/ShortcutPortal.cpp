// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShortcutPortal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <mutex>

namespace kx {

// Asks the desktop portal for one global shortcut and reports when it is pressed. Bind starts a
// chain of two requests, CreateSession and then BindShortcuts; each is answered later by a
// Response signal on its own request object, and step tells OnResponse which answer it holds. One
// request is watched at a time, through requestPath. A failure on the way ends in Fail, which
// drops the session and reports Unavailable; success leaves the session open, and its Activated
// signals are passed on.
const char* const ShortcutPortal::kService = "org.freedesktop.portal.Desktop";
const char* const ShortcutPortal::kPath = "/org/freedesktop/portal/desktop";
const char* const ShortcutPortal::kInterface = "org.freedesktop.portal.GlobalShortcuts";
const char* const ShortcutPortal::kShortcutId = "show-hide";
const char* const ShortcutPortal::kTrigger = "ALT+F5";

namespace {
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// A result that names an object: older portals send the session handle as
// a string, the rest as an object path.
QString PathValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

void SendClose(QDBusConnection& bus, const QString& path, const QString& interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(ShortcutPortal::kService), path, interface,
                                                       QStringLiteral("Close"));
    // Closing something must not start a portal that isn't running.
    call.setAutoStartService(false);
    bus.send(call);
}
} // namespace

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s)
{
    // Fields go out in the order the reading operator takes them in; change both together.
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s)
{
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

void RegisterPortalShortcutTypes()
{
    // The types must be known to Qt D-Bus before a list of shortcuts is sent, and the list needs
    // its element type registered too. Repeated calls do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    });
}

ShortcutPortal::ShortcutPortal(const QDBusConnection& b, QObject* parent) : QObject(parent), bus(b)
{
    RegisterPortalShortcutTypes();
}

ShortcutPortal::~ShortcutPortal()
{
    // A request still open is withdrawn first, then the session, so the portal keeps neither after
    // this object is gone.
    if (!requestPath.isEmpty()) {
        SendClose(bus, requestPath, kRequestInterface);
        UnwatchRequest();
    }
    if (!sessionHandle.isEmpty())
        SendClose(bus, sessionHandle, kSessionInterface);
}

QString ShortcutPortal::NewToken()
{
    // Process id and a running count make each token differ from the ones before: process 4321
    // gets korvex4321_1, then korvex4321_2.
    return QStringLiteral("korvex%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokens);
}

void ShortcutPortal::SetState(State s)
{
    // Listeners hear of changes only, not of a state set again.
    if (state == s)
        return;
    state = s;
    emit StateChanged(s);
}

void ShortcutPortal::Fail()
{
    UnwatchRequest();
    step = Step::None;
    if (!sessionHandle.isEmpty()) {
        SendClose(bus, sessionHandle, kSessionInterface);
        sessionHandle.clear();
    }
    // Set last: a listener that calls Bind again from the signal finds the old request, step and
    // session already cleared.
    SetState(State::Unavailable);
}

void ShortcutPortal::Bind()
{
    // A call while a request is running or the shortcut is bound does nothing; after Unavailable
    // it tries afresh.
    if (state == State::Waiting || state == State::Bound)
        return;
    if (!bus.isConnected()) {
        SetState(State::Unavailable);
        return;
    }
    SetState(State::Waiting);
    step = Step::CreatingSession;
    const QString token = NewToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    // This second token names the session, the first one the request.
    options.insert(QStringLiteral("session_handle_token"), NewToken());
    Request(QStringLiteral("CreateSession"), {options}, token);
}

void ShortcutPortal::WatchRequest(const QString& path)
{
    UnwatchRequest();
    requestPath = path;
    bus.connect(QLatin1String(kService), requestPath, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(OnResponse(uint, QVariantMap, QDBusMessage)));
}

void ShortcutPortal::UnwatchRequest()
{
    if (requestPath.isEmpty())
        return;
    bus.disconnect(QLatin1String(kService), requestPath, kRequestInterface, QStringLiteral("Response"), this,
                   SLOT(OnResponse(uint, QVariantMap, QDBusMessage)));
    // The empty path marks that nothing is watched, so a second call returns early and a late
    // Response no longer matches.
    requestPath.clear();
}

void ShortcutPortal::Request(const QString& method, const QList<QVariant>& args, const QString& token)
{
    // The portal answers on a request object named after the caller's
    // unique bus name and the token.
    QString sender = bus.baseService();
    // The bus name :1.42 becomes 1_42, since an object path allows neither colon nor dot.
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    // Subscribed before the call goes out, or a quick Response could be missed.
    WatchRequest(QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPath), sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), method);
    call.setArguments(args);
    // Kept for the reply: the Response may arrive before it and move step on, and the reply must
    // not then touch the next request's watch.
    const Step callStep = step;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, callStep](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (step != callStep)
            return; // answered already through the request's Response
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            Fail(); // no portal, no such interface, or a bad call
            return;
        }
        // A portal older than handle tokens names another request object.
        const QString handle = reply.value().path();
        if (!handle.isEmpty() && handle != requestPath)
            WatchRequest(handle);
    });
}

void ShortcutPortal::OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    if (message.path() != requestPath)
        return;
    // Done before the switch, as the session case starts watching the next request.
    UnwatchRequest();
    if (response != 0) {
        Fail(); // 1: the user cancelled; 2: the desktop refused
        return;
    }
    switch (step) {
    case Step::CreatingSession: {
        sessionHandle = PathValue(results.value(QStringLiteral("session_handle")));
        if (sessionHandle.isEmpty()) {
            Fail();
            return;
        }
        bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                    QStringLiteral("Activated"), this,
                    SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        PortalShortcut shortcut;
        shortcut.id = QLatin1String(kShortcutId);
        shortcut.properties.insert(QStringLiteral("description"), QStringLiteral("Show or hide the Korvex window"));
        shortcut.properties.insert(QStringLiteral("preferred_trigger"), QLatin1String(kTrigger));
        const QString token = NewToken();
        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        // Set before Request, which copies the step to recognise its own reply.
        step = Step::Binding;
        Request(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(sessionHandle)),
                 QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString(), options},
                token);
        break;
    }
    case Step::Binding: {
        step = Step::None;
        QList<PortalShortcut> bound;
        const QVariant list = results.value(QStringLiteral("shortcuts"));
        // The nested list arrives still packed as a QDBusArgument. If it is missing, bound stays
        // empty and the binding counts as failed.
        if (list.canConvert<QDBusArgument>())
            list.value<QDBusArgument>() >> bound;
        for (const PortalShortcut& s : bound)
            if (s.id == QLatin1String(kShortcutId)) {
                // The trigger sent was only a preference; this text is the desktop's own account
                // of what it bound.
                triggerDescription = s.properties.value(QStringLiteral("trigger_description")).toString();
                SetState(State::Bound);
                return;
            }
        Fail(); // the desktop bound none of it
        break;
    }
    case Step::None: break;
    }
}

void ShortcutPortal::OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    // The signal comes from the portal's shared object, so both the session and the shortcut id
    // must match.
    if (state == State::Unavailable || sessionHandle.isEmpty() || session.path() != sessionHandle ||
        id != QLatin1String(kShortcutId))
        return;
    emit Activated();
}

} // namespace kx
