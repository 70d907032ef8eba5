// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real power-off class against a fake logind on a private bus. The
// system bus address is pointed at that bus before anything connects, so
// this test never reaches the machine's own system bus.
#include "clock/LogindPowerOff.h"
#include "tests/common/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

QString g_folder;  // private folder of this run
QString g_address; // the private bus, also DBUS_SYSTEM_BUS_ADDRESS

void StopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Starts the fake logind on the private bus and waits until it serves.
bool StartFakeLogind(QProcess& logind, const QString& mode, const QString& record)
{
    logind.start(QStringLiteral(KX_FAKE_LOGIND), {g_address, mode, record});
    if (!logind.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!logind.canReadLine() && waited.elapsed() < 10000)
        logind.waitForReadyRead(200);
    if (logind.readLine().trimmed() == "ready")
        return true;
    qWarning("%s", logind.readAllStandardError().constData());
    return false;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestClockLogind : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus;

private slots:
    void initTestCase()
    {
        QCOMPARE(QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), g_address);
        bus = std::make_unique<PrivateBus>(g_folder + "/system_bus_socket");
        QVERIFY2(bus->Ok(), qPrintable(bus->Error()));
        QVERIFY(bus->Address().startsWith(g_address));
    }

    void cleanupTestCase() { bus.reset(); }

    // What a user reads for each way the call can fail: plain words when
    // this system has no logind to ask, never the bus's own.
    // clang-format off
    void errorTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString notRunning =
            "This system offers no power-off to Korvex: logind, which switches the computer off, is not running.";
        const QString notOffered = "This system offers no power-off to Korvex: the logind here does not offer it.";
        const QString e = "org.freedesktop.DBus.Error.";
        QTest::newRow("name not provided")
            << e + "ServiceUnknown" << "The name org.freedesktop.login1 was not provided by any .service files"
            << notRunning;
        QTest::newRow("name has no owner") << e + "NameHasNoOwner" << "no owner" << notRunning;
        QTest::newRow("no such object") << e + "UnknownObject" << "no object" << notOffered;
        QTest::newRow("no such method") << e + "UnknownMethod" << "no method" << notOffered;
        QTest::newRow("refused") << e + "AccessDenied" << "Permission denied"
                                 << "The power-off was refused: Permission denied";
        QTest::newRow("no answer") << e + "NoReply" << "Did not receive a reply"
                                   << "No answer from logind within 2.5 seconds.";
    }
    // clang-format on
    void errorTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, text);
        const QDBusError error(QDBusMessage::createError(name, message));
        QCOMPARE(kx::PowerOffErrorText(error, 2500), text);
    }

    // clang-format off
    void powerOff_data()
    {
        QTest::addColumn<QString>("mode");  // "none": no logind on the bus
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("no logind") << "none" << 5000 << false
                                   << "This system offers no power-off to Korvex: logind, which switches the "
                                      "computer off, is not running.";
        QTest::newRow("accepted") << "accept" << 5000 << true << "";
        QTest::newRow("refused") << "refuse" << 5000 << false << "Permission denied";
        QTest::newRow("no answer") << "silent" << 300 << false << "No answer from logind";
    }
    // clang-format on
    void powerOff()
    {
        QFETCH(QString, mode);
        QFETCH(int, timeoutMs);
        QFETCH(bool, accepted);
        QFETCH(QString, reasonPart);

        const QString record = g_folder + "/calls-" + mode;
        QProcess logind;
        if (mode != "none")
            QVERIFY(StartFakeLogind(logind, mode, record));

        kx::LogindPowerOff powerOff(timeoutMs);
        std::string reason = "stale";
        QElapsedTimer took;
        took.start();
        QCOMPARE(powerOff.PowerOff(&reason), accepted);
        QVERIFY(took.elapsed() < timeoutMs + 5000);
        if (accepted)
            QVERIFY(reason.empty());
        else
            QVERIFY2(QString::fromStdString(reason).contains(reasonPart), reason.c_str());
        QVERIFY(!powerOff.PowerOff(nullptr) == !accepted); // a null reason is allowed

        if (mode != "none") {
            StopProcess(logind);
            QFile calls(record);
            QVERIFY(calls.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = calls.readAll().split('\n');
            QCOMPARE(lines.value(0), QByteArray("PowerOff interactive=true auth-allowed=true"));
            QCOMPARE(lines.value(1), QByteArray("PowerOff interactive=true auth-allowed=true"));
        }
    }
    // The page's request: sent without waiting, the answer delivered later
    // from the event loop.
    void asyncPowerOff_data() { powerOff_data(); }
    void asyncPowerOff()
    {
        QFETCH(QString, mode);
        QFETCH(int, timeoutMs);
        QFETCH(bool, accepted);
        QFETCH(QString, reasonPart);

        const QString record = g_folder + "/async-" + mode;
        QProcess logind;
        if (mode != "none")
            QVERIFY(StartFakeLogind(logind, mode, record));

        kx::AsyncLogindPowerOff powerOff(timeoutMs);
        int answers = 0;
        bool answerAccepted = !accepted;
        std::string answerReason = "stale";
        powerOff.SetAnswerHandler([&](bool ok, const std::string& why) {
            ++answers;
            answerAccepted = ok;
            answerReason = why;
        });
        std::string reason = "stale";
        QVERIFY(powerOff.PowerOff(&reason));
        QVERIFY(reason.empty());
        QCOMPARE(answers, 0); // never from inside the call
        QVERIFY(powerOff.Pending());
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, timeoutMs + 10000);
        QVERIFY(!powerOff.Pending());
        QCOMPARE(answerAccepted, accepted);
        if (accepted)
            QVERIFY(answerReason.empty());
        else
            QVERIFY2(QString::fromStdString(answerReason).contains(reasonPart), answerReason.c_str());
        QTest::qWait(20);
        QCOMPARE(answers, 1);

        if (mode != "none") {
            StopProcess(logind);
            QCOMPARE(ReadAll(record), QByteArray("PowerOff interactive=true auth-allowed=true\n"));
        }
    }

    // While logind has not answered (an authorisation prompt is open), the
    // caller goes on, a second request is refused rather than stacked, and an
    // answer after the requester is gone reaches no one.
    void asyncPowerOffWhileUnanswered()
    {
        const QString record = g_folder + "/async-pending";
        QProcess logind;
        QVERIFY(StartFakeLogind(logind, "silent", record));

        int answers = 0;
        {
            kx::AsyncLogindPowerOff powerOff(60000);
            powerOff.SetAnswerHandler([&](bool, const std::string&) { ++answers; });
            QVERIFY(powerOff.PowerOff(nullptr));
            // logind holds the call unanswered; this thread is free meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(ReadAll(record).contains("PowerOff"), 10000);
            QVERIFY(powerOff.Pending());
            QCOMPARE(answers, 0);
            std::string reason;
            QVERIFY(!powerOff.PowerOff(&reason));
            QVERIFY2(QString::fromStdString(reason).contains("still waiting"), reason.c_str());
        }
        StopProcess(logind); // the bus now answers the open call with an error
        QTest::qWait(200);
        QCOMPARE(answers, 0);
        QCOMPARE(ReadAll(record).count("PowerOff"), 1);
    }
};

int main(int argc, char** argv)
{
    // Before any connection exists: the system bus is the private one.
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/kx-logind-XXXXXX";
    if (!mkdtemp(folder.data()))
        return 1;
    g_folder = QString::fromLocal8Bit(folder);
    g_address = "unix:path=" + g_folder + "/system_bus_socket";
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", g_address.toLocal8Bit());

    int result = 1;
    {
        QCoreApplication app(argc, argv);
        TestClockLogind test;
        result = QTest::qExec(&test, argc, argv);
    }
    QDir(g_folder).removeRecursively();
    return result;
}

#include "tst_clock_logind.moc"
