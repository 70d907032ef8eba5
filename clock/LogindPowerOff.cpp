// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/LogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kx {

namespace {

// Both PowerOff() versions send this same message; they differ only in how they wait for the
// reply.
QDBusMessage PowerOffCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << true; // interactive: logind may ask the user to authorise
    // Separate from the argument above: this sets a flag in the D-Bus message header, while the
    // argument is read by the PowerOff method itself.
    call.setInteractiveAuthorizationAllowed(true);
    return call;
}

const char kNoPowerOff[] = "This system offers no power-off to Korvex: ";

QString NoBusText(const QDBusConnection& bus)
{
    return QString::fromLatin1(kNoPowerOff) +
           QStringLiteral("the system bus cannot be reached (%1).").arg(bus.lastError().message());
}

// Returns false in every case, so a caller can store the reason and leave in one statement; a null
// reason is skipped.
bool Fail(std::string* reason, const QString& why)
{
    if (reason)
        *reason = why.toStdString();
    return false;
}

} // namespace

// Sorts by error type first; the default branch compares the name, because QDBusError has no type
// of its own for NameHasNoOwner.
QString PowerOffErrorText(const QDBusError& error, int timeoutMs)
{
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        // Dividing by 1000.0 keeps fractions: 120000 reads as 120, 1500 as 1.5.
        return QStringLiteral("No answer from logind within %1 seconds.").arg(timeoutMs / 1000.0);
    // Nobody owns logind's name: the bus's own words ("was not provided by
    // any .service files") say nothing to a user.
    case QDBusError::ServiceUnknown:
        return QString::fromLatin1(kNoPowerOff) +
               QStringLiteral("logind, which switches the computer off, is not running.");
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return QString::fromLatin1(kNoPowerOff) + QStringLiteral("the logind here does not offer it.");
    default: {
        if (error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return QString::fromLatin1(kNoPowerOff) +
                   QStringLiteral("logind, which switches the computer off, is not running.");
        // An error may carry no message; its name then stands in, so the text never ends at the
        // colon.
        const QString message = error.message().isEmpty() ? error.name() : error.message();
        return QStringLiteral("The power-off was refused: %1").arg(message);
    }
    }
}

bool LogindPowerOff::PowerOff(std::string* reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Fail(reason, NoBusText(bus));

    // Block, not BlockWithGui: timers and clicks must not run again while the
    // request is on its way.
    const QDBusMessage reply = bus.call(PowerOffCall(), QDBus::Block, timeoutMs);
    // A timeout comes back as an error message too, so it takes the failure path below and gets
    // its text from PowerOffErrorText.
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (reason)
            reason->clear();
        return true;
    }
    return Fail(reason, PowerOffErrorText(QDBusError(reply), timeoutMs));
}

bool AsyncLogindPowerOff::PowerOff(std::string* reason)
{
    if (pending)
        return Fail(reason, QStringLiteral("A power-off request is still waiting for an answer."));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Fail(reason, NoBusText(bus));

    // Parented to watchers, so destroying this object deletes the watcher and the lambda below
    // cannot run with a dangling this.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(PowerOffCall(), timeoutMs), &watchers);
    pending = true;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &watchers, [this](QDBusPendingCallWatcher* done) {
        // Cleared before the handler runs, so a handler that calls PowerOff() again is not turned
        // away.
        pending = false;
        const QDBusPendingReply<> reply = *done;
        // Deferred because the watcher is still emitting finished; deleting it here would destroy
        // the sender inside its own signal.
        done->deleteLater();
        const bool accepted = !reply.isError();
        const std::string why = accepted ? std::string() : PowerOffErrorText(reply.error(), timeoutMs).toStdString();
        // The handler may be empty: CPageTime sets an empty one in its destructor, and a late
        // answer is then dropped.
        if (answer)
            answer(accepted, why);
    });
    if (reason)
        reason->clear();
    return true;
}

} // namespace kx
