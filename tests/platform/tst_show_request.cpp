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

#include <cstdio>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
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
