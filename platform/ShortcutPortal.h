// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alt+F5 where there is no X11 key grab (a Wayland session): the desktop's
// org.freedesktop.portal.GlobalShortcuts on the session bus. A session is
// made, the one shortcut is bound with Alt+F5 as its preferred trigger, and
// the portal's Activated signal for it reaches Activated() here. The desktop
// may let the user pick another trigger, or refuse.
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusArgument;
class QDBusMessage;
class QDBusObjectPath;

namespace kx {

// One element of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s);
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s);
// Registers PortalShortcut and its list with QtDBus (once; any thread).
void RegisterPortalShortcutTypes();

class ShortcutPortal : public QObject {
    Q_OBJECT
public:
    static const char* const kService;    // org.freedesktop.portal.Desktop
    static const char* const kPath;       // /org/freedesktop/portal/desktop
    static const char* const kInterface;  // org.freedesktop.portal.GlobalShortcuts
    static const char* const kShortcutId; // "show-hide"
    static const char* const kTrigger;    // "ALT+F5", as the shortcuts format writes it

    enum class State {
        Idle,        // Bind not called yet
        Waiting,     // asked; the desktop has not answered (it may be asking the user)
        Bound,       // the desktop will report the shortcut
        Unavailable, // no bus, no portal, no such interface, or refused
    };

    // bus must stay connected while this object lives.
    explicit ShortcutPortal(const QDBusConnection& bus, QObject* parent = nullptr);
    // Closes the session (and a request still open) without waiting.
    ~ShortcutPortal() override;

    // Starts the conversation; its end is told through StateChanged.
    void Bind();
    State GetState() const { return state; }
    // The session's object path once made; empty before.
    QString SessionHandle() const { return sessionHandle; }
    // How the desktop says the shortcut is pressed ("Alt+F5"), once bound.
    QString TriggerDescription() const { return triggerDescription; }

signals:
    void StateChanged(kx::ShortcutPortal::State state);
    // The user pressed the shortcut.
    void Activated();

private slots:
    void OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    enum class Step { None, CreatingSession, Binding };
    // Calls method; its Response is expected on the request path made from
    // token (subscribed before the call, so an early answer is not missed).
    void Request(const QString& method, const QList<QVariant>& args, const QString& token);
    void WatchRequest(const QString& path);
    void UnwatchRequest();
    void SetState(State s);
    void Fail();
    QString NewToken();

    QDBusConnection bus;
    State state = State::Idle;
    Step step = Step::None;
    QString requestPath;
    QString sessionHandle;
    QString triggerDescription;
    int tokens = 0;
};

} // namespace kx

Q_DECLARE_METATYPE(kx::PortalShortcut)
