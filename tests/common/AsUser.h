// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root ignores permission bits, so a test of what a user may not write
// runs that step in a forked child that has become another user.
#include <QByteArray>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kxtest {

constexpr uid_t kNobody = 65534;

// What work returns in a child running as user (uid and gid), read back
// with a bounded wait: a child still running after timeoutMs is killed.
// Empty when the child could not become the user or did not end well.
inline std::optional<std::string> RunAsUser(uid_t user, const std::function<std::string()>& work, int timeoutMs = 20000)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(3);
        const std::string text = work();
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                ::_exit(4);
            p += n;
            left -= size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    QByteArray text;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (::poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0)
            break;
        char buf[512];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, int(n));
    }
    ::close(fds[0]);
    if (deadline.hasExpired())
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text.toStdString();
}

} // namespace kxtest
