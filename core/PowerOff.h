// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way Korvex asks the machine to power off. The real implementation
// talks to logind; tests hand in a recorder, so no test ever powers off.
#include <functional>
#include <string>

namespace kx {

class IPowerOff {
public:
    virtual ~IPowerOff() = default;
    // Asks for the power-off (the desktop may ask the user to authorise it).
    // False with a reason when the request was refused or could not be sent.
    virtual bool PowerOff(std::string* reason) = 0;

    // Where the answer goes of a request that PowerOff only sent (true
    // meaning sent, not done); empty: nowhere. One that answers by its
    // result never calls it.
    using AnswerHandler = std::function<void(bool accepted, const std::string& reason)>;
    virtual void SetAnswerHandler(AnswerHandler) {}
};

} // namespace kx
