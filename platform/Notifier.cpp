// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Notifier.h"
#include "platform/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace kx {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage Call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}
} // namespace

DBusNotifier::DBusNotifier(std::function<QDBusConnection()> source, QObject* parent)
    : QObject(parent), busSource(std::move(source))
{
}

DBusNotifier::~DBusNotifier()
{
    // A notice left behind would offer a button nobody answers.
    for (const auto& [handle, notice] : notices)
        if (notice.serverId)
            SendClose(notice.serverId);
}

bool DBusNotifier::Connect()
{
    if (!bus) {
        if (busSource)
            bus = busSource();
        else if (SessionBusConfigured())
            bus = QDBusConnection::sessionBus();
        else
            return false;
    }
    if (!bus->isConnected())
        return false;
    if (!subscribed) {
        subscribed = true;
        bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(OnActionInvoked(uint, QString)));
        bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(OnClosed(uint, uint)));
    }
    return true;
}

int DBusNotifier::Show(const std::string& summary, const std::string& body, const std::vector<NoticeAction>& actions,
                       ActionHandler onAction)
{
    if (!Connect())
        return 0;
    const int handle = nextHandle++;
    Notice& notice = notices[handle];
    notice.onAction = std::move(onAction);
    for (const NoticeAction& a : actions)
        notice.actions << QString::fromStdString(a.key) << QString::fromStdString(a.label);
    notice.summary = QString::fromStdString(summary);
    notice.body = QString::fromStdString(body);
    SendNotify(handle, 0);
    return handle;
}

void DBusNotifier::Replace(int handle, const std::string& summary, const std::string& body)
{
    auto it = notices.find(handle);
    if (it == notices.end() || it->second.closeOnAnswer)
        return;
    it->second.summary = QString::fromStdString(summary);
    it->second.body = QString::fromStdString(body);
    if (!it->second.serverId) {
        it->second.replaceOnAnswer = true; // sent once the id is known
        return;
    }
    SendNotify(handle, it->second.serverId);
}

void DBusNotifier::SendNotify(int handle, uint replaces)
{
    const Notice& notice = notices.at(handle);
    QVariantMap hints;
    // Critical: the server keeps it until it is answered or closed.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("korvex"));
    // The alarm makes its own sound.
    hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage call = Call(QStringLiteral("Notify"));
    call << QStringLiteral("Korvex") << replaces << QString() << notice.summary << notice.body << notice.actions
         << hints << int(0);

    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle, replaces](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        auto it = notices.find(handle);
        if (it == notices.end()) {
            // Closed meanwhile: a server that made a new notice instead of
            // replacing one it had dropped has one nobody answers.
            if (replaces && !reply.isError() && reply.value() != 0 && reply.value() != replaces)
                SendClose(reply.value());
            return;
        }
        if (reply.isError() || reply.value() == 0) {
            // No server, or it refused: nothing is shown. A refused
            // replacement leaves the notice as it was.
            if (!replaces)
                notices.erase(it);
            return;
        }
        Notice& notice = it->second;
        notice.serverId = reply.value(); // a replacement keeps it, as servers should
        if (notice.closeOnAnswer) {
            SendClose(notice.serverId);
            notices.erase(it);
        } else if (notice.replaceOnAnswer) {
            notice.replaceOnAnswer = false;
            SendNotify(handle, notice.serverId);
        }
    });
}

void DBusNotifier::Close(int handle)
{
    auto it = notices.find(handle);
    if (it == notices.end())
        return;
    if (!it->second.serverId) {
        // Closed before the server said which notice it is: closed then.
        it->second.closeOnAnswer = true;
        it->second.onAction = nullptr;
        return;
    }
    SendClose(it->second.serverId);
    notices.erase(it);
}

void DBusNotifier::SendClose(uint serverId)
{
    if (!bus || !bus->isConnected())
        return;
    QDBusMessage call = Call(QStringLiteral("CloseNotification"));
    call << serverId;
    call.setAutoStartService(false);
    bus->send(call); // the answer tells nothing worth waiting for
}

void DBusNotifier::OnActionInvoked(uint id, const QString& key)
{
    for (auto& [handle, notice] : notices) {
        if (notice.serverId != id || !notice.onAction)
            continue;
        // The handler may close this notice, or show another.
        const ActionHandler handler = notice.onAction;
        handler(key.toStdString());
        return;
    }
}

void DBusNotifier::OnClosed(uint id, uint)
{
    for (auto it = notices.begin(); it != notices.end(); ++it)
        if (it->second.serverId == id) {
            notices.erase(it); // gone from the desktop: nothing to close
            return;
        }
}

} // namespace kx
