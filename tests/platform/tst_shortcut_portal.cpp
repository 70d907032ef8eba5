// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Alt+F5 through the desktop's GlobalShortcuts portal, against a stand-in
// portal on a private bus: the session and the binding it records, the
// Activated signals that reach the program and those that must not, and the
// ways a desktop can fail to give the key.
#include "platform/ShortcutPortal.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/StandInPortal.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using kx::ShortcutPortal;
using State = ShortcutPortal::State;
using Mode = StandInPortal::Mode;

Q_DECLARE_METATYPE(StandInPortal::Mode)

namespace {
constexpr int kWaitMs = 10000;

bool PathElement(const QString& s)
{
    static const QRegularExpression element(QStringLiteral("^[A-Za-z0-9_]+$"));
    return element.match(s).hasMatch();
}

// What the portal sent before has reached the client and been handled.
bool RoundTrip(const QDBusConnection& client)
{
    return PrivateBus::Settle(client, StandInPortal::kService, kWaitMs);
}
} // namespace

class TestShortcutPortal : public QObject {
    Q_OBJECT
    PrivateBus bus; // for the whole run

    QDBusConnection NewConnection() { return bus.NewConnection(); }

private slots:
    void initTestCase()
    {
        if (!bus.Ok())
            QSKIP(qPrintable("no private bus: " + bus.Error()));
    }

    void bindsAltF5AndHearsIt()
    {
        StandInPortal portal(NewConnection());
        QVERIFY(portal.Registered());
        const QDBusConnection clientBus = NewConnection();
        auto client = std::make_unique<ShortcutPortal>(clientBus);
        QSignalSpy states(client.get(), &ShortcutPortal::StateChanged);
        QSignalSpy activated(client.get(), &ShortcutPortal::Activated);
        QCOMPARE(client->GetState(), State::Idle);
        client->Bind();
        QCOMPARE(client->GetState(), State::Waiting);
        QTRY_COMPARE_WITH_TIMEOUT(client->GetState(), State::Bound, kWaitMs);
        QCOMPARE(states.size(), 2); // Waiting, Bound

        // The session: both tokens given, each a valid path element.
        const QString requestToken = portal.sessionOptions.value("handle_token").toString();
        const QString sessionToken = portal.sessionOptions.value("session_handle_token").toString();
        QVERIFY2(PathElement(requestToken), qPrintable(requestToken));
        QVERIFY2(PathElement(sessionToken), qPrintable(sessionToken));
        QCOMPARE(client->SessionHandle(), portal.sessionHandle);

        // The binding: one shortcut, Alt+F5 in the shortcuts format, on that session.
        QCOMPARE(portal.bindings.size(), 1);
        const StandInPortal::Binding& b = portal.bindings[0];
        QCOMPARE(b.session, portal.sessionHandle);
        QCOMPARE(b.shortcuts.size(), 1);
        QCOMPARE(b.shortcuts[0].id, QString("show-hide"));
        QCOMPARE(b.shortcuts[0].properties.value("preferred_trigger").toString(), QString("ALT+F5"));
        QVERIFY(!b.shortcuts[0].properties.value("description").toString().isEmpty());
        const QString bindToken = b.options.value("handle_token").toString();
        QVERIFY2(PathElement(bindToken), qPrintable(bindToken));
        QVERIFY(bindToken != requestToken);
        QCOMPARE(client->TriggerDescription(), QString("Alt+F5"));

        // Each press arrives once; another shortcut or session is not ours.
        portal.Press();
        QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, kWaitMs);
        portal.Press("some-other-shortcut");
        portal.Press("show-hide", portal.sessionHandle + "_other");
        portal.Press();
        QVERIFY(RoundTrip(clientBus));
        QCOMPARE(activated.size(), 2);

        // Gone: the session is closed on the desktop.
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(portal.closed.contains(portal.sessionHandle), kWaitMs);
    }

    void unavailable_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("bindings");
        QTest::addColumn<bool>("sessionClosed");
        QTest::newRow("no portal on the bus") << false << Mode::Bind << 0 << false;
        QTest::newRow("portal without GlobalShortcuts") << true << Mode::NoInterface << 0 << false;
        QTest::newRow("session refused") << true << Mode::RefuseSession << 0 << false;
        QTest::newRow("binding cancelled by the user") << true << Mode::CancelBind << 1 << true;
        QTest::newRow("nothing bound") << true << Mode::BindNothing << 1 << true;
    }
    void unavailable()
    {
        QFETCH(bool, present);
        QFETCH(Mode, mode);
        QFETCH(int, bindings);
        QFETCH(bool, sessionClosed);
        std::unique_ptr<StandInPortal> portal;
        if (present) {
            portal = std::make_unique<StandInPortal>(NewConnection(), mode);
            QVERIFY(portal->Registered());
        }
        const QDBusConnection clientBus = NewConnection();
        ShortcutPortal client(clientBus);
        QSignalSpy activated(&client, &ShortcutPortal::Activated);
        client.Bind();
        QTRY_COMPARE_WITH_TIMEOUT(client.GetState(), State::Unavailable, kWaitMs);
        if (!portal)
            return;
        QCOMPARE(portal->bindings.size(), bindings);
        if (sessionClosed)
            QTRY_VERIFY_WITH_TIMEOUT(portal->closed.contains(portal->sessionHandle), kWaitMs);
        // A press on a session that was refused does nothing.
        if (!portal->sessionHandle.isEmpty()) {
            portal->Press();
            QVERIFY(RoundTrip(clientBus));
            QCOMPARE(activated.size(), 0);
        }
    }

    void noBus()
    {
        ShortcutPortal client(QDBusConnection(QStringLiteral("never connected")));
        client.Bind();
        QCOMPARE(client.GetState(), State::Unavailable);
    }

    // The desktop is still asking its user: the program waits, and going
    // away closes the request it left open.
    void desktopStillAsking()
    {
        StandInPortal portal(NewConnection(), Mode::Silent);
        const QDBusConnection clientBus = NewConnection();
        auto client = std::make_unique<ShortcutPortal>(clientBus);
        client->Bind();
        QTRY_VERIFY_WITH_TIMEOUT(!portal.sessionOptions.isEmpty(), kWaitMs);
        QVERIFY(RoundTrip(clientBus));
        QCOMPARE(client->GetState(), State::Waiting);
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(StandInPortal::kPath, clientBus.baseService().mid(1).replace('.', '_'),
                                         portal.sessionOptions.value("handle_token").toString());
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(portal.closed.contains(request), kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestShortcutPortal)
#include "tst_shortcut_portal.moc"
