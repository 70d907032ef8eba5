// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running instance per user: an advisory lock on a file in the user's
// runtime folder. The kernel drops it when its holder ends, however it ends,
// so a crashed instance never blocks a start. Beside the lock, the running
// instance listens on a local socket, so that a later start can ask it to
// show its window (with no tray, a hidden window has no other way back).
#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace kx {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when another live instance holds the lock. A lock that cannot be
    // taken for another reason (no runtime folder) does not stop a start.
    bool AlreadyRunning() const { return heldElsewhere; }
    void Release();
    // Where the lock's holder listens for requests (ShowRequestServer).
    std::string SocketPath() const { return socketPath; }

private:
    std::string path;
    std::string socketPath;
    int fd = -1;
    bool heldElsewhere = false;
};

// The running instance's end of the socket. Requests are heard on the
// thread that made it, through its event loop; only processes of the same
// user are answered.
class ShowRequestServer : public QObject {
    Q_OBJECT
public:
    // Listens at path. The caller holds the lock, so a socket found there is
    // a crashed instance's leftover and is replaced.
    explicit ShowRequestServer(std::string path, QObject* parent = nullptr);
    // Stops listening and removes the socket.
    ~ShowRequestServer() override;
    bool Listening() const { return listenFd >= 0; }

signals:
    // A later start asks for the window. activationToken: the token its
    // launcher gave it (XDG_ACTIVATION_TOKEN), empty when it had none.
    void ShowRequested(const QByteArray& activationToken);

private:
    struct Client;
    void Accept();
    void Read(int fd);
    void Drop(int fd);

    std::string path;
    int listenFd = -1;
    QSocketNotifier* listener = nullptr;
    std::map<int, std::unique_ptr<Client>> clients;
};

// A later start's request to the instance listening at path: show the
// window, activated with this token. Blocks for at most timeoutMs; true
// once the running instance has taken the request.
bool RequestShow(const std::string& path, const QByteArray& activationToken, int timeoutMs = 3000);

} // namespace kx
