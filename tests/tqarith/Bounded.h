// Runs a step that might hang in a child process, so a hang fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

enum class Bounded { Passed, Failed, TimedOut };

// The child runs step and exits with its verdict; the parent waits at most
// limitMs, then kills it. step must not touch Qt's event loop.
inline Bounded RunBounded(const std::function<bool()>& step, int limitMs)
{
    const pid_t pid = fork();
    if (pid < 0)
        return Bounded::Failed;
    if (pid == 0)
        _exit(step() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Bounded::Passed
                                                                 : Bounded::Failed;
        if (r < 0)
            return Bounded::Failed;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return Bounded::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline const char* BoundedText(Bounded b)
{
    return b == Bounded::Passed ? "passed" : b == Bounded::Failed ? "failed" : "timed out";
}
