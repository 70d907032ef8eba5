// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// MPRIS on a private session bus: the calls reach the
// player, the status and title read back, changes are announced.
#include "player/Mpris.h"
#include "tests/common/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace kx;

namespace {

// Tests an MPRIS service over a real D-Bus session bus, with a recording fake standing in for the
// player. Two named connections in one process play the service and the desktop client, so calls,
// property reads and change signals pass through the bus daemon and are handled by this thread's
// event loop. The fake notes the commands that tests check and keeps the status, track and slider
// that the service reads back. Setup must connect both ends and register the service before a test
// can call it, and the tests share one player whose state carries over from one to the next.
struct RecordingPlayer : IMprisPlayer {
    QStringList calls;
    QString status = "Stopped";
    MprisTrack track;
    int slider = 0;
    void MprisPlay() override
    {
        calls << "Play";
        status = "Playing";
    }
    void MprisPause() override
    {
        calls << "Pause";
        status = "Paused";
    }
    void MprisPlayPause() override
    {
        calls << "PlayPause";
        // Anything but Playing starts playback, so Stopped and Paused both lead to Playing.
        status = status == "Playing" ? "Paused" : "Playing";
    }
    void MprisStop() override
    {
        calls << "Stop";
        status = "Stopped";
    }
    void MprisNext() override
    {
        calls << "Next";
        // Title and artist stay empty so that the service has to derive a title from the path. The
        // status is left as it was.
        track = {"/music/second song.ogg", "", "", 30.0};
    }
    void MprisPrevious() override { calls << "Previous"; }
    void MprisRaise() override { calls << "Raise"; }
    QString MprisStatus() const override { return status; }
    MprisTrack MprisCurrentTrack() const override { return track; }
    double MprisPositionSeconds() const override { return 1.5; }
    bool MprisCanGoNext() const override { return true; }
    int MprisVolumeSlider() const override { return slider; }
    void MprisSetVolumeSlider(int v) override { slider = v; }
    bool repeat = false, random = false;
    bool MprisRepeat() const override { return repeat; }
    bool MprisRandom() const override { return random; }
    void MprisSetOptions(bool r, bool s) override
    {
        repeat = r;
        random = s;
    }
    // False until a test sets a track with a path.
    bool MprisCanSeek() const override { return !track.path.empty(); }
    void MprisSeekTo(double seconds) override { calls << QString("SeekTo %1").arg(seconds); }
    void MprisOpenFile(const std::string& path) override { calls << "Open " + QString::fromStdString(path); }
    bool MprisMimeTypes(QStringList& types) const override
    {
        types = {"audio/mpeg"};
        return true;
    }
};

// Records PropertiesChanged signals seen by the client.
class ChangeSpy : public QObject {
    Q_OBJECT
public:
    // One map per signal, oldest first, so last() is the newest announcement.
    QList<QVariantMap> changes;
public slots:
    void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == "org.mpris.MediaPlayer2.Player")
            changes << changed;
    }
};

} // namespace

// Qt Test runs the slots in declaration order, between initTestCase and cleanupTestCase.
class TestPlayerMpris : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus;
    RecordingPlayer player;
    MprisService* service = nullptr;

    QDBusConnection Client() { return QDBusConnection("kx-client"); }

    // An asynchronous call, answered while the event loop runs: service and
    // client live on this one thread.
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service->ServiceName(), MprisService::kObjectPath, interface, method);
        message.setArguments(args);
        // The 5 second call timeout is shorter than the 8 second loop below, so an unanswered call
        // normally ends as an error reply rather than an unfinished one.
        QDBusPendingCall pending = Client().asyncCall(message, 5000);
        QElapsedTimer waited;
        waited.start();
        while (!pending.isFinished() && waited.elapsed() < 8000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return pending.reply();
    }
    // On failure the error text comes back as the value, so a string comparison that fails prints
    // what the bus said.
    QVariant Property(const QString& interface, const QString& name)
    {
        const QDBusMessage reply = Call("org.freedesktop.DBus.Properties", "Get", {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant(reply.errorMessage());
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap Metadata()
    {
        const QVariant v = Property("org.mpris.MediaPlayer2.Player", "Metadata");
        QVariantMap map;
        // A map nested in a D-Bus variant arrives still marshalled as a QDBusArgument, and has to
        // be streamed out before its keys can be read.
        v.value<QDBusArgument>() >> map;
        return map;
    }

private slots:
    void initTestCase()
    {
        bus = std::make_unique<PrivateBus>();
        // Skipping here skips every test, and service stays null, which the delete in
        // cleanupTestCase accepts.
        if (!bus->Ok())
            QSKIP(qPrintable("no private bus: " + bus->Error()));
        QVERIFY(bus->Connect("kx-service").isConnected());
        bus->Connect("kx-client");
        QVERIFY(Client().isConnected());
        service = new MprisService(player, this);
        QVERIFY(service->Register(QDBusConnection("kx-service")));
        QCOMPARE(service->ServiceName(), QString("org.mpris.MediaPlayer2.korvex"));
    }

    void cleanupTestCase()
    {
        // Deleted by hand although it has a parent: QObject deletes children only after the
        // members of this class are gone, so the service would outlive both the player and the
        // bus.
        delete service;
        bus.reset();
    }

    // clang-format off
    void transportCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("status");
        // The rows depend on their order, as each starts from the status the one before left.
        // Stopped becomes Playing, then Paused, Playing, Paused and Stopped; Next and Previous
        // leave it Stopped.
        QTest::newRow("PlayPause from stopped") << "PlayPause" << "Playing";
        QTest::newRow("PlayPause while playing") << "PlayPause" << "Paused";
        QTest::newRow("Play") << "Play" << "Playing";
        QTest::newRow("Pause") << "Pause" << "Paused";
        QTest::newRow("Stop") << "Stop" << "Stopped";
        QTest::newRow("Next") << "Next" << "Stopped";
        QTest::newRow("Previous") << "Previous" << "Stopped";
    }
    // clang-format on
    void transportCalls()
    {
        QFETCH(QString, method);
        QFETCH(QString, status);
        // Cleared so that the list must equal exactly the one method called in this row.
        player.calls.clear();
        const QDBusMessage reply = Call("org.mpris.MediaPlayer2.Player", method);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        // Carried out once the answer has gone.
        QTRY_COMPARE_WITH_TIMEOUT(player.calls, QStringList{method}, 5000);
        QCOMPARE(Property("org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString(), status);
    }

    void metadataAndAnnouncements()
    {
        ChangeSpy spy;
        // Subscribed before Update(), or the first announcement would be missed.
        QVERIFY(Client().connect(service->ServiceName(), MprisService::kObjectPath, "org.freedesktop.DBus.Properties",
                                 "PropertiesChanged", &spy, SLOT(onChanged(QString, QVariantMap, QStringList))));
        player.track = {"/music/first.mp3", "First Song", "Ann", 61.5};
        player.status = "Playing";
        service->Update();
        QTRY_VERIFY_WITH_TIMEOUT(!spy.changes.isEmpty(), 5000);
        QCOMPARE(spy.changes.last().value("PlaybackStatus").toString(), QString("Playing"));
        QVERIFY(spy.changes.last().contains("Metadata"));

        QVariantMap meta = Metadata();
        QCOMPARE(meta.value("xesam:title").toString(), QString("First Song"));
        // MPRIS gives lengths in microseconds: 61.5 seconds is 61,500,000.
        QCOMPARE(meta.value("mpris:length").toLongLong(), 61500000LL);
        QVERIFY(meta.value("mpris:trackid").value<QDBusObjectPath>().path().startsWith("/org/korvex/track/"));
        QCOMPARE(meta.value("xesam:url").toString(), QString("file:///music/first.mp3"));

        // Nothing changed: nothing announced.
        spy.changes.clear();
        service->Update();
        // Keeps the event loop running long enough for an unwanted signal to arrive; checking at
        // once would pass without proving anything.
        QTest::qWait(200);
        QVERIFY(spy.changes.isEmpty());

        // Next over the bus: a clip without a title shows its file name.
        Call("org.mpris.MediaPlayer2.Player", "Next");
        // No Update() is called here, so the announcement has to follow from the bus call itself.
        // Waiting for it also ensures the track has changed before the metadata is read.
        QTRY_VERIFY_WITH_TIMEOUT(!spy.changes.isEmpty(), 5000);
        QCOMPARE(Metadata().value("xesam:title").toString(), QString("second song.ogg"));
    }

    // The URL names the file's own bytes, so a client can open it: a line
    // break, a space and a byte that is not UTF-8 are percent-encoded.
    void urlKeepsTheBytes()
    {
        // The lone E9 byte is not valid UTF-8 and becomes %E9, while the pair C3 A9 is and becomes
        // %C3%A9. Both must come through unchanged in value.
        player.track = {std::string("/m/odd\nname caf\xe9 \xc3\xa9.wav"), "", "", 1.0};
        player.status = "Playing";
        service->Update();
        QCOMPARE(Metadata().value("xesam:url").toString(), QString("file:///m/odd%0Aname%20caf%E9%20%C3%A9.wav"));
    }

    void rootAndVolume()
    {
        QCOMPARE(Property("org.mpris.MediaPlayer2", "Identity").toString(), QString("Korvex"));
        QCOMPARE(Property("org.mpris.MediaPlayer2", "CanRaise").toBool(), true);
        player.calls.clear();
        Call("org.mpris.MediaPlayer2", "Raise");
        QCOMPARE(player.calls, QStringList{"Raise"});
        player.slider = 40;
        // The slider runs opposite to the MPRIS volume: 40 of 100 reads as 1 - 0.40 = 0.6, and
        // setting 0.25 below moves it to 75.
        QCOMPARE(Property("org.mpris.MediaPlayer2.Player", "Volume").toDouble(), 0.6);
        const QDBusMessage set =
            Call("org.freedesktop.DBus.Properties", "Set",
                 {"org.mpris.MediaPlayer2.Player", "Volume", QVariant::fromValue(QDBusVariant(0.25))});
        QVERIFY2(set.type() == QDBusMessage::ReplyMessage, qPrintable(set.errorMessage()));
        QCOMPARE(player.slider, 75);
    }

    void secondInstanceAndNoBus()
    {
        RecordingPlayer other;
        MprisService second(other);
        // The first service still holds the plain name, so this one has to register under a name
        // with an instance suffix.
        QVERIFY(second.Register(bus->Connect("kx-second")));
        QVERIFY(second.ServiceName().startsWith("org.mpris.MediaPlayer2.korvex.instance"));
        second.Unregister();
        QDBusConnection::disconnectFromBus("kx-second");

        MprisService none(other);
        // A connection name that was never opened gives an unconnected QDBusConnection, on which
        // registering must fail cleanly.
        QVERIFY(!none.Register(QDBusConnection("kx-not-connected")));
        QVERIFY(!none.Registered());
        none.Update(); // harmless
    }
};

QTEST_GUILESS_MAIN(TestPlayerMpris)
#include "tst_player_mpris.moc"
