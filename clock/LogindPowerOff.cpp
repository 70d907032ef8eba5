#include "clock/LogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kx {

namespace {

QDBusMessage PowerOffCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << true;  // interactive: logind may ask the user to authorise
    call.setInteractiveAuthorizationAllowed(true);
    return call;
}

QString NoBusText(const QDBusConnection& bus)
{
    return QStringLiteral("The system bus cannot be reached: %1").arg(bus.lastError().message());
}

// The user's words for a failed call.
QString ErrorText(const QDBusError& error, int timeoutMs)
{
    const QDBusError::ErrorType type = error.type();
    if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut)
        return QStringLiteral("No answer from logind within %1 seconds.").arg(timeoutMs / 1000.0);
    const QString message = error.message().isEmpty() ? error.name() : error.message();
    return QStringLiteral("The power-off was refused: %1").arg(message);
}

bool Fail(std::string* reason, const QString& why)
{
    if (reason)
        *reason = why.toStdString();
    return false;
}

} // namespace

bool LogindPowerOff::PowerOff(std::string* reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Fail(reason, NoBusText(bus));

    // Block, not BlockWithGui: timers and clicks must not run again while the
    // request is on its way.
    const QDBusMessage reply = bus.call(PowerOffCall(), QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (reason)
            reason->clear();
        return true;
    }
    return Fail(reason, ErrorText(QDBusError(reply), timeoutMs));
}

bool AsyncLogindPowerOff::PowerOff(std::string* reason)
{
    if (pending)
        return Fail(reason, QStringLiteral("A power-off request is still waiting for an answer."));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Fail(reason, NoBusText(bus));

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(PowerOffCall(), timeoutMs), &watchers);
    pending = true;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &watchers,
                     [this](QDBusPendingCallWatcher* done) {
                         pending = false;
                         const QDBusPendingReply<> reply = *done;
                         done->deleteLater();
                         const bool accepted = !reply.isError();
                         const std::string why =
                             accepted ? std::string() : ErrorText(reply.error(), timeoutMs).toStdString();
                         if (answer)
                             answer(accepted, why);
                     });
    if (reason)
        reason->clear();
    return true;
}

} // namespace kx
