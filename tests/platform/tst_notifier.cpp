// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications against a stand-in notification server on a private
// bus: what Notify carries, actions reaching the handler, closing (also
// before the server has answered), a server that is missing or refuses, a
// notice the user dismissed, and notices left open when the notifier goes.
#include "platform/Notifier.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/StandInNotifications.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {
constexpr int kWaitMs = 10000;

} // namespace

class TestNotifier : public QObject {
    Q_OBJECT
    PrivateBus bus; // for the whole run

    QDBusConnection NewConnection() { return bus.NewConnection(); }
    std::unique_ptr<kx::DBusNotifier> NewNotifier(QDBusConnection* out = nullptr)
    {
        const QDBusConnection c = NewConnection();
        if (out)
            *out = c;
        return std::make_unique<kx::DBusNotifier>([c] { return c; });
    }
    // Waits until the server's signals sent so far have reached the client.
    static bool Settle(const QDBusConnection& client)
    {
        return PrivateBus::Settle(client, StandInNotifications::kService, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        if (!bus.Ok())
            QSKIP(qPrintable("no private bus: " + bus.Error()));
    }

    void showChooseClose()
    {
        StandInNotifications server(NewConnection());
        QVERIFY(server.Registered());
        QDBusConnection client(QStringLiteral("unset"));
        auto notifier = NewNotifier(&client);
        std::vector<std::string> chosen;
        const int handle = notifier->Show("Alarm Clock", "Alarm 07:30:00: /snd/a.wav", {{"stop", "Stop"}},
                                          [&](const std::string& key) { chosen.push_back(key); });
        QVERIFY(handle > 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 1, kWaitMs);
        const StandInNotifications::Notice& n = server.notices[0];
        QCOMPARE(n.app, QString("Korvex"));
        QCOMPARE(n.replaces, 0u);
        QCOMPARE(n.summary, QString("Alarm Clock"));
        QCOMPARE(n.body, QString("Alarm 07:30:00: /snd/a.wav"));
        QCOMPARE(n.actions, QStringList({"stop", "Stop"}));
        QCOMPARE(n.timeout, 0); // stays until answered
        QCOMPARE(n.hints.value("urgency").toInt(), 2);
        QCOMPARE(n.hints.value("desktop-entry").toString(), QString("korvex"));

        // Another notice's click, then ours.
        server.InvokeAction(n.id + 50, "stop");
        server.InvokeAction(n.id, "stop");
        QTRY_COMPARE_WITH_TIMEOUT(chosen.size(), size_t(1), kWaitMs);
        QVERIFY(Settle(client));
        QCOMPARE(chosen, std::vector<std::string>{"stop"});

        notifier->Close(handle);
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{n.id}, kWaitMs);
        QCOMPARE(notifier->OpenCount(), 0);
        // A click that comes after the close is not ours any more.
        server.InvokeAction(n.id, "stop");
        QVERIFY(Settle(client));
        QCOMPARE(chosen.size(), size_t(1));
        notifier->Close(handle); // twice: harmless
        notifier->Close(0);
    }

    // The ring ended before the server said which notice it made.
    void closedBeforeTheServerAnswered()
    {
        StandInNotifications server(NewConnection());
        auto notifier = NewNotifier();
        bool called = false;
        const int handle =
            notifier->Show("Power off", "soon", {{"cancel", "Cancel"}}, [&](const std::string&) { called = true; });
        notifier->Close(handle); // nothing has been answered yet: no event loop ran
        QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 1, kWaitMs);
        QCOMPARE(server.notices.size(), 1);
        QCOMPARE(server.closed[0], server.notices[0].id);
        QCOMPARE(notifier->OpenCount(), 0);
        QVERIFY(!called);
    }

    void noServer_data()
    {
        QTest::addColumn<bool>("present"); // a server that answers with an error
        QTest::newRow("no server on the bus") << false;
        QTest::newRow("server refuses") << true;
    }
    void noServer()
    {
        QFETCH(bool, present);
        std::unique_ptr<StandInNotifications> server;
        if (present) {
            server = std::make_unique<StandInNotifications>(NewConnection());
            server->refuse = true;
        }
        auto notifier = NewNotifier();
        notifier->Show("Alarm Clock", "x", {{"stop", "Stop"}}, [](const std::string&) {});
        QTRY_COMPARE_WITH_TIMEOUT(notifier->OpenCount(), 0, kWaitMs);
        if (server)
            QCOMPARE(server->notices.size(), 0);
    }

    void noBus()
    {
        kx::DBusNotifier notifier([] { return QDBusConnection(QStringLiteral("never connected")); });
        QCOMPARE(notifier.Show("Alarm Clock", "x", {}, nullptr), 0);
        notifier.Close(0);
    }

    // Dismissed on the desktop: nothing is left to close.
    void dismissedByTheUser()
    {
        StandInNotifications server(NewConnection());
        QDBusConnection client(QStringLiteral("unset"));
        auto notifier = NewNotifier(&client);
        const int handle = notifier->Show("Alarm Clock", "x", {{"stop", "Stop"}}, [](const std::string&) {});
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 1, kWaitMs);
        QVERIFY(Settle(client)); // the answer is in
        server.Closed(server.notices[0].id, 2);
        QTRY_COMPARE_WITH_TIMEOUT(notifier->OpenCount(), 0, kWaitMs);
        notifier->Close(handle);
        QVERIFY(Settle(client));
        QCOMPARE(server.closed.size(), 0);
    }

    // A notice still open when the notifier goes would offer a dead button.
    void openNoticesClosedAtTheEnd()
    {
        StandInNotifications server(NewConnection());
        QDBusConnection client(QStringLiteral("unset"));
        auto notifier = NewNotifier(&client);
        notifier->Show("Alarm Clock", "a", {{"stop", "Stop"}}, [](const std::string&) {});
        notifier->Show("Power off", "b", {{"cancel", "Cancel"}}, [](const std::string&) {});
        QTRY_COMPARE_WITH_TIMEOUT(server.notices.size(), 2, kWaitMs);
        QVERIFY(Settle(client));
        notifier.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 2, kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
