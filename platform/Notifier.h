// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications with actions: an alarm ringing or a power-off
// counting down while the window is away can be answered from the
// notification. The real one speaks org.freedesktop.Notifications on the
// session bus; tests hand in a fake or a private bus.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QDBusMessage;

namespace kx {

struct NoticeAction {
    std::string key;   // what the handler is told
    std::string label; // the button's text
};

class INotifier {
public:
    // Runs on the owner's thread with the key of the action chosen.
    using ActionHandler = std::function<void(const std::string& key)>;

    virtual ~INotifier() = default;
    // Shows a notice that stays until closed. Returns its handle, or 0 when
    // nothing can be shown (no notification server: then nothing changes).
    // The handler may close the notice; it is not called after Close.
    virtual int Show(const std::string& summary, const std::string& body, const std::vector<NoticeAction>& actions,
                     ActionHandler onAction) = 0;
    // Puts new texts in a notice still shown, in place: the same notice on
    // the desktop, with its actions. A handle already gone (or 0) is ignored.
    virtual void Replace(int handle, const std::string& summary, const std::string& body) = 0;
    // Takes the notice away; a handle already gone (or 0) is ignored.
    virtual void Close(int handle) = 0;
};

// org.freedesktop.Notifications. Calls never wait for the server: Show sends
// the request and returns at once; a server that is missing or fails to
// answer leaves nothing behind. Notices still open are closed when this
// object goes.
class DBusNotifier : public QObject, public INotifier {
    Q_OBJECT
public:
    // bus: asked for on the first notice, so nothing touches the bus at
    // start. Empty: the session bus, when one is configured.
    explicit DBusNotifier(std::function<QDBusConnection()> bus = {}, QObject* parent = nullptr);
    ~DBusNotifier() override;

    int Show(const std::string& summary, const std::string& body, const std::vector<NoticeAction>& actions,
             ActionHandler onAction) override;
    // Notify with the notice's id as replaces_id; before the server has
    // told that id, the newest texts wait for it.
    void Replace(int handle, const std::string& summary, const std::string& body) override;
    void Close(int handle) override;
    // Notices shown or on their way, for tests.
    int OpenCount() const { return int(notices.size()); }

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnClosed(uint id, uint reason);

private:
    struct Notice {
        uint serverId = 0; // 0 until the server has answered
        bool closeOnAnswer = false;
        ActionHandler onAction;
        QStringList actions;          // sent again with each replacement
        QString summary, body;        // the texts last asked for
        bool replaceOnAnswer = false; // replaced before the server answered
    };
    bool Connect();
    // Sends Notify for the notice `handle` with its texts, replacing
    // `replaces` (0: a new notice).
    void SendNotify(int handle, uint replaces);
    void SendClose(uint serverId);

    std::function<QDBusConnection()> busSource;
    std::optional<QDBusConnection> bus;
    bool subscribed = false;
    std::map<int, Notice> notices;
    int nextHandle = 1;
};

} // namespace kx
