#include "clock/LogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace kx {

bool LogindPowerOff::PowerOff(std::string* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why.toStdString();
        return false;
    };

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("The system bus cannot be reached: %1").arg(bus.lastError().message()));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << true;  // interactive: logind may ask the user to authorise
    call.setInteractiveAuthorizationAllowed(true);

    // Block, not BlockWithGui: timers and clicks must not run again while the
    // request is on its way.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (reason)
            reason->clear();
        return true;
    }
    const QDBusError::ErrorType error = QDBusError(reply).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut)
        return fail(QStringLiteral("No answer from logind within %1 seconds.").arg(timeoutMs / 1000.0));
    const QString message = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return fail(QStringLiteral("The power-off was refused: %1").arg(message));
}

} // namespace kx
