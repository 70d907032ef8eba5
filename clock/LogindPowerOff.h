#pragma once
// The real power-off: org.freedesktop.login1.Manager.PowerOff(true) on the
// system bus, so logind may ask the user to authorise it.
#include "core/PowerOff.h"

#include <string>

namespace kx {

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

} // namespace kx
