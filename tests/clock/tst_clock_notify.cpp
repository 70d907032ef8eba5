// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm clock page and the real notifier against a stand-in
// notification server on a private bus: a ring and a power-off countdown
// while the window is away are told on the desktop, the desktop's "Stop" and
// "Cancel" act on the page, and the notices are closed when they end.
#include "clock/PageTime.h"
#include "config/XmlErrorReporter.h"
#include "media/FakeMediaControl.h"
#include "platform/Notifier.h"
#include "res/ids/TimeIds.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/FakeContext.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/StandInNotifications.h"
#include "tests/common/TestHooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
constexpr int kWaitMs = 10000;

struct NoErrors : IXmlErrorReporter {
    void ReportXmlError(const std::string&, const std::string&) override {}
};

QByteArray TimerXml()
{
    // An alarm rung 20 times at 07:30:00 every day; the power-off at 22:30.
    return "<?xml version=\"1.0\" ?><xmlRoot><TIMER><alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"
           "<alarm01.time>" +
           QByteArray::number(Local("2024-01-01 07:30:00")) +
           "</alarm01.time>"
           "<alarm01.mode>127</alarm01.mode><alarm01.sound_type>0</alarm01.sound_type>"
           "<alarm01.sound>/snd/wake.wav</alarm01.sound><shut_enable>1</shut_enable><shut_time>" +
           QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time></TIMER></xmlRoot>";
}
} // namespace

class TestClockNotify : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedTz> tz;
    std::unique_ptr<PrivateBus> bus;

private slots:
    void initTestCase()
    {
        tz = std::make_unique<ScopedTz>("Europe/London");
        bus = std::make_unique<PrivateBus>();
        if (!bus->Ok())
            QSKIP(qPrintable("no private bus: " + bus->Error()));
    }
    void cleanupTestCase()
    {
        bus.reset();
        tz.reset();
    }

    void ringAndCountdownAnsweredFromTheDesktop()
    {
        StandInNotifications server(bus->Connect("server"));
        QVERIFY(server.Registered());
        const QDBusConnection client = bus->Connect("client");
        kx::DBusNotifier notifier([client] { return client; });

        FakeContext fx;
        QFile file(fx.Path("timer.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TimerXml());
        file.close();
        FakeClock clock;
        clock.now = Local("2024-01-08 07:29:59");
        PowerOffRecorder powerOff;
        NoErrors errors;
        kx::FakeMediaControl* player = nullptr;
        QWidget window; // the main window, hidden in the tray
        fx.context.clock = &clock;
        fx.context.powerOff = &powerOff;
        fx.context.settingsErrors = &errors;
        fx.context.notifier = &notifier;
        fx.context.media = [&player] {
            auto control = std::make_unique<kx::FakeMediaControl>();
            if (!player)
                player = control.get();
            return std::unique_ptr<kx::IMediaControl>(std::move(control));
        };
        auto* page = new CPageTime(fx, &window);
        QVERIFY(page->Create());
        auto tick = [&](const char* local) {
            clock.now = Local(local);
            page->OnTimer();
        };

        // The alarm rings: a notice with "Stop"; the desktop's Stop stops it.
        tick("2024-01-08 07:30:00");
        QVERIFY(player->Playing());
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 1, kWaitMs);
        QCOMPARE(server.notices[0].summary, QString("Alarm Clock"));
        QCOMPARE(server.notices[0].actions, QStringList({"stop", "Stop"}));
        server.InvokeAction(server.notices[0].id, "stop");
        QTRY_VERIFY_WITH_TIMEOUT(!player->Playing(), kWaitMs);
        QVERIFY(page->Item<QWidget>(TimeIds::IDC_STOP_ALARM)->isHidden()); // StopAlarm
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{server.notices[0].id}, kWaitMs);

        // The power-off countdown: "Cancel" from the desktop cancels it.
        tick("2024-01-08 22:29:59");
        tick("2024-01-08 22:30:00");
        QVERIFY(page->Warning());
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 2, kWaitMs);
        QCOMPARE(server.notices[1].summary, QString("Power off"));
        QCOMPARE(server.notices[1].actions, QStringList({"cancel", "Cancel"}));
        server.InvokeAction(server.notices[1].id, "cancel");
        QTRY_VERIFY_WITH_TIMEOUT(!page->Warning(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 2, kWaitMs);
        QCOMPARE(server.closed[1], server.notices[1].id);
        for (std::int64_t t = Local("2024-01-08 22:30:01"); t <= Local("2024-01-08 22:31:30"); ++t) {
            clock.now = t;
            page->OnTimer();
        }
        QCOMPARE(powerOff.calls, 0);

        // The next day's countdown runs out: its notice counts down in
        // place (the same id, its Cancel kept) and is closed with it.
        tick("2024-01-09 22:29:59");
        tick("2024-01-09 22:30:00");
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 3, kWaitMs);
        const uint countdown = server.notices[2].id;
        // Every 5 s down to 10, then every second: each text reaches the
        // server before the next tick (a text sent before the server has
        // told the notice's id waits for it, so a busy machine merges none).
        const std::int64_t end = Local("2024-01-09 22:31:00");
        qsizetype expected = 3;
        for (std::int64_t t = Local("2024-01-09 22:30:01"); t < end; ++t) {
            clock.now = t;
            page->OnTimer();
            const std::int64_t left = end - t;
            if ((left % 5 == 0 && left >= 10) || left <= 5)
                ++expected;
            QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), expected, kWaitMs);
        }
        QCOMPARE(server.notices.size(), 3 + 15);
        for (qsizetype i = 3; i < server.notices.size(); ++i) {
            QCOMPARE(server.notices[i].replaces, countdown);
            QCOMPARE(server.notices[i].actions, QStringList({"cancel", "Cancel"}));
        }
        QCOMPARE(server.notices[3].body, QString("The computer will power off in 55 seconds."));
        QCOMPARE(server.notices.last().body, QString("The computer will power off in 1 second."));
        tick("2024-01-09 22:31:00");
        QCOMPARE(powerOff.calls, 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 3, kWaitMs);
        QCOMPARE(server.closed[2], countdown);
        delete page;
    }
};

QTEST_MAIN(TestClockNotify)
#include "tst_clock_notify.moc"
