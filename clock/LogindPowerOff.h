// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real power-off: org.freedesktop.login1.Manager.PowerOff(true) on the
// system bus, so logind may ask the user to authorise it.
#include "core/PowerOff.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QDBusError;

namespace kx {

// The user's words for a failed PowerOff call (timeoutMs: the call's limit):
// no logind on the bus reads as this system offering no power-off.
QString PowerOffErrorText(const QDBusError& error, int timeoutMs);

class LogindPowerOff : public IPowerOff {
public:
    // The call waits at most timeoutMs for logind's answer, which comes only
    // after the user has answered an authorisation prompt.
    explicit LogindPowerOff(int timeoutMs = 120000) : timeoutMs(timeoutMs) {}

    // Blocks the calling thread until logind answers or the time is over.
    // False with a reason when the bus cannot be reached, logind is missing,
    // refuses, or does not answer in time.
    bool PowerOff(std::string* reason) override;

private:
    int timeoutMs;
};

// The same request for the user-interface thread, which must not wait up to
// two minutes for an authorisation prompt: PowerOff() sends the request and
// returns at once. True means sent; logind's answer (accepted, refused, or
// none in time) reaches the answer handler later, from the event loop of the
// thread that sent it, and never after this object is destroyed.
class AsyncLogindPowerOff : public IPowerOff {
public:
    explicit AsyncLogindPowerOff(int timeoutMs = 120000) : timeoutMs(timeoutMs) {}

    void SetAnswerHandler(AnswerHandler handler) override { answer = std::move(handler); }

    // False with a reason when the bus cannot be reached or a request is
    // still waiting for its answer (one authorisation prompt at a time).
    bool PowerOff(std::string* reason) override;
    bool Pending() const { return pending; }

private:
    int timeoutMs;
    AnswerHandler answer;
    bool pending = false;
    QObject watchers; // parent of the pending call's watcher: gone with this object
};

} // namespace kx
