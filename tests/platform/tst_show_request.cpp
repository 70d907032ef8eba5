// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A later start asks the running instance to show its window, over the
// socket beside the lock: the request and its activation token arrive, the
// asker learns it was heard, and it never waits long for an instance that
// is gone, stuck or not listening.
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <future>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 10000;

// The asker runs on a thread of its own: it blocks, while the server needs
// this thread's event loop to answer.
std::future<bool> Ask(const std::string& path, const QByteArray& token, int timeoutMs)
{
    return std::async(std::launch::async, [=] { return kx::RequestShow(path, token, timeoutMs); });
}

bool Wait(std::future<bool>& f, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}
// A start by uid: a child process that takes that uid, connects to path,
// asks to be shown and reads the answer. Only calls that are safe after a
// fork in a process with threads. The child's exit code: 0 when it was
// answered "ok", 1 when refused (closed unanswered), 2 when it could not
// ask at all (no such uid, no connection).
pid_t AskAs(const std::string& path, uid_t uid)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (uid != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
        ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        ::_exit(2);
    static const char request[] = "show other-user-token\n";
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1))
        ::_exit(1); // already closed on it
    char answer[8] = {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 8000) != 1)
        ::_exit(3); // neither answered nor closed: the server kept it
    const ssize_t n = ::read(fd, answer, sizeof answer);
    ::_exit(n >= 3 && answer[0] == 'o' && answer[1] == 'k' ? 0 : 1);
}

} // namespace

class TestShowRequest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

private slots:
    void requestReachesTheRunningInstance_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("arrives");
        QTest::newRow("no token") << QByteArray() << QByteArray();
        QTest::newRow("launcher's token") << QByteArray("kwin-4f1c_9a:0") << QByteArray("kwin-4f1c_9a:0");
        QTest::newRow("token with a space is dropped") << QByteArray("a b") << QByteArray();
        QTest::newRow("token with a newline is dropped") << QByteArray("a\nshow x") << QByteArray();
    }
    void requestReachesTheRunningInstance()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, arrives);
        kx::ShowRequestServer server(Path("a.sock"));
        QVERIFY(server.Listening());
        QSignalSpy shown(&server, &kx::ShowRequestServer::ShowRequested);
        auto answer = Ask(Path("a.sock"), token, kWaitMs);
        QVERIFY(Wait(answer, kWaitMs + 2000));
        QVERIFY(answer.get());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toByteArray(), arrives);
    }

    // Several starts in a row each bring the window back.
    void repeatedRequests()
    {
        kx::ShowRequestServer server(Path("b.sock"));
        QSignalSpy shown(&server, &kx::ShowRequestServer::ShowRequested);
        for (int i = 1; i <= 5; ++i) {
            auto answer = Ask(Path("b.sock"), "t" + QByteArray::number(i), kWaitMs);
            QVERIFY(Wait(answer, kWaitMs + 2000));
            QVERIFY(answer.get());
            QCOMPARE(shown.size(), i);
            QCOMPARE(shown.last()[0].toByteArray(), "t" + QByteArray::number(i));
        }
    }

    // A crashed instance left its socket: the next one replaces it, and
    // takes it away when it ends.
    void leftoverSocketReplaced()
    {
        const std::string path = Path("c.sock");
        {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd); // the file stays, nobody listens
        }
        QVERIFY(QFile::exists(QString::fromStdString(path)));
        {
            kx::ShowRequestServer server(path);
            QVERIFY(server.Listening());
            QSignalSpy shown(&server, &kx::ShowRequestServer::ShowRequested);
            auto answer = Ask(path, {}, kWaitMs);
            QVERIFY(Wait(answer, kWaitMs + 2000));
            QVERIFY(answer.get());
            QCOMPARE(shown.size(), 1);
        }
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    // Nobody listens (an instance from before this feature, or one that is
    // gone), or the instance does not answer: the asker gives up in time.
    void askerNeverWaitsLong_data()
    {
        QTest::addColumn<int>("situation"); // 0: no socket, 1: socket nobody accepts on
        QTest::newRow("no socket") << 0;
        QTest::newRow("instance not answering") << 1;
    }
    void askerNeverWaitsLong()
    {
        QFETCH(int, situation);
        const std::string path = Path(situation ? "d.sock" : "none.sock");
        int fd = -1;
        if (situation == 1) {
            // Listens, but its event loop never serves the socket.
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            QCOMPARE(::listen(fd, 4), 0);
        }
        QElapsedTimer took;
        took.start();
        QVERIFY(!kx::RequestShow(path, "tok", 1500));
        QVERIFY2(took.elapsed() < 1500 + 3000, qPrintable(QString::number(took.elapsed())));
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }

    // Only the same user is answered. The socket's own mode already keeps
    // others out; here it is opened to everyone, as a mistaken mode or
    // folder would, so that only the peer's credentials stand in the way.
    // Needs root to take another uid.
    void anotherUserIsRefused_data()
    {
        QTest::addColumn<bool>("sameUser");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shown");
        QTest::newRow("same user") << true << 0 << 1;
        QTest::newRow("nobody (65534)") << false << 1 << 0;
    }
    void anotherUserIsRefused()
    {
        QFETCH(bool, sameUser);
        QFETCH(int, answer);
        QFETCH(int, shown);
        if (::getuid() != 0)
            QSKIP("taking another uid needs root");
        QTemporaryDir open;
        QVERIFY(::chmod(open.path().toLocal8Bit().constData(), 0711) == 0);
        const std::string path = open.filePath("e.sock").toStdString();
        kx::ShowRequestServer server(path);
        QVERIFY(server.Listening());
        QVERIFY(::chmod(path.c_str(), 0777) == 0);
        QSignalSpy requests(&server, &kx::ShowRequestServer::ShowRequested);
        const pid_t child = AskAs(path, sameUser ? ::getuid() : 65534);
        QVERIFY(child > 0);
        // The server answers from this thread's loop while the child waits.
        int status = 0;
        QElapsedTimer waited;
        waited.start();
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL("the asking process did not end");
        }
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), answer);
        QCoreApplication::processEvents();
        QCOMPARE(requests.size(), shown);
    }

    void pathTooLongForASocket()
    {
        const std::string path = Path("x") + std::string(200, 'y');
        kx::ShowRequestServer server(path);
        QVERIFY(!server.Listening());
        QVERIFY(!kx::RequestShow(path, {}, 200));
    }
};

QTEST_GUILESS_MAIN(TestShowRequest)
#include "tst_show_request.moc"
