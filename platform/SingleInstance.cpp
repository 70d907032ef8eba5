// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx {

SingleInstance::SingleInstance(const std::string& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString base = dir + QLatin1Char('/') + QString::fromStdString(name);
    path = QFile::encodeName(base + QStringLiteral(".lock")).toStdString();
    socketPath = QFile::encodeName(base + QStringLiteral(".sock")).toStdString();
    // An instance ending removes the file before it lets the lock go: a lock
    // taken on a file that is no longer at the path guards nothing, so the
    // path is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            heldElsewhere = errno == EWOULDBLOCK;
            ::close(fd);
            fd = -1;
            return;
        }
        struct stat locked {
        }, named{};
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino)
            return;
        ::close(fd);
        fd = -1;
    }
}

SingleInstance::~SingleInstance()
{
    Release();
}

void SingleInstance::Release()
{
    if (fd < 0)
        return;
    ::unlink(path.c_str());
    ::close(fd);
    fd = -1;
}

namespace {

constexpr int kMaxRequest = 4096;
constexpr int kMaxClients = 8;
constexpr int kClientMs = 5000;

bool SocketAddress(const std::string& path, sockaddr_un& addr)
{
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Whether the process at the other end runs as this user.
bool SameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::getuid();
}

// Tokens are short printable words; anything else is not passed on.
QByteArray CleanToken(const QByteArray& token)
{
    if (token.size() > 1024)
        return {};
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return {};
    return token;
}

std::int64_t MsLeft(const std::chrono::steady_clock::time_point& deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
}

} // namespace

struct ShowRequestServer::Client {
    QByteArray request;
    // Children of the server, let go with deleteLater: either may be
    // emitting when the client is dropped.
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
};

ShowRequestServer::ShowRequestServer(std::string socketPath, QObject* parent)
    : QObject(parent), path(std::move(socketPath))
{
    sockaddr_un addr;
    if (!SocketAddress(path, addr))
        return;
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return;
    ::unlink(path.c_str());
    // Only this user may connect: the socket is made without group or
    // other permissions (the runtime folder is private as well).
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listenFd, kMaxClients) != 0) {
        ::close(listenFd);
        listenFd = -1;
        return;
    }
    listener = new QSocketNotifier(listenFd, QSocketNotifier::Read, this);
    connect(listener, &QSocketNotifier::activated, this, &ShowRequestServer::Accept);
}

ShowRequestServer::~ShowRequestServer()
{
    while (!clients.empty())
        Drop(clients.begin()->first);
    if (listenFd < 0)
        return;
    delete listener;
    ::unlink(path.c_str());
    ::close(listenFd);
}

void ShowRequestServer::Accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!SameUser(fd) || int(clients.size()) >= kMaxClients) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client->notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        // A peer that connects and says nothing is not kept waiting for.
        client->deadline = new QTimer(this);
        client->deadline->setSingleShot(true);
        connect(client->deadline, &QTimer::timeout, this, [this, fd] { Drop(fd); });
        client->deadline->start(kClientMs);
        clients[fd] = std::move(client);
    }
}

void ShowRequestServer::Read(int fd)
{
    auto it = clients.find(fd);
    if (it == clients.end())
        return;
    Client& client = *it->second;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            client.request.append(buf, int(n));
            if (client.request.size() > kMaxRequest) {
                Drop(fd);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Drop(fd); // closed before a whole request, or an error
        return;
    }
    const int end = client.request.indexOf('\n');
    if (end < 0)
        return;
    const QByteArray line = client.request.left(end);
    const bool show = line == "show" || line.startsWith("show ");
    if (show) {
        static const char ok[] = "ok\n";
        [[maybe_unused]] const ssize_t n = ::send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
    }
    Drop(fd);
    if (show)
        emit ShowRequested(CleanToken(line.mid(5)));
}

void ShowRequestServer::Drop(int fd)
{
    auto it = clients.find(fd);
    if (it == clients.end())
        return;
    Client& client = *it->second;
    client.notifier->setEnabled(false);
    client.notifier->deleteLater();
    client.deadline->stop();
    client.deadline->deleteLater();
    ::close(fd);
    clients.erase(it);
}

bool RequestShow(const std::string& path, const QByteArray& activationToken, int timeoutMs)
{
    sockaddr_un addr;
    if (!SocketAddress(path, addr))
        return false;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    // The running instance listens a moment after it takes the lock: a
    // start in between finds no socket yet, or one it is still binding.
    const auto connectDeadline = start + std::chrono::milliseconds(std::min(timeoutMs, 1000));
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            break;
        const int err = errno;
        ::close(fd);
        fd = -1;
        if ((err != ENOENT && err != ECONNREFUSED && err != EAGAIN && err != EINTR) || MsLeft(connectDeadline) <= 0)
            return false;
        ::poll(nullptr, 0, 25);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The token goes only to a process of this user.
    if (!SameUser(fd))
        return false;
    const QByteArray request = "show " + CleanToken(activationToken) + "\n";
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != ssize_t(request.size()))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        const std::int64_t left = MsLeft(deadline);
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        answer.append(buf, int(n));
    }
    return answer.startsWith("ok\n");
}

} // namespace kx
