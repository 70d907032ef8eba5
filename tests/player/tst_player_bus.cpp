// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The player page's MPRIS as a desktop widget and playerctl meet it: the
// page (offscreen) plays through the GStreamer control into a silent sink
// in real time, on a private session bus; each call is made by a client
// connection and checked by what it reads back and by the signals it got.
#include "config/XmlFile.h"
#include "core/Clock.h"
#include "media/ActiveMovie3.h"
#include "player/MediaSettings.h"
#include "player/PageMedia.h"
#include "res/ids/MediaIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/PrivateBus.h"
#include "tests/media/MediaFixtures.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include <unistd.h>

using namespace kx;

namespace {

const char kPlayer[] = "org.mpris.MediaPlayer2.Player";
const char kRoot[] = "org.mpris.MediaPlayer2";

// What the client hears: the names of the properties each PropertiesChanged
// carried, the PlaybackStatus values announced, and Seeked positions.
class Listener : public QObject {
    Q_OBJECT
public:
    QStringList changed;
    QStringList statuses;
    QList<qlonglong> seeked;
    void Clear()
    {
        changed.clear();
        statuses.clear();
        seeked.clear();
    }
public slots:
    void onChanged(const QString& interface, const QVariantMap& map, const QStringList&)
    {
        if (interface != kPlayer && interface != kRoot)
            return;
        changed << map.keys();
        if (map.contains("PlaybackStatus"))
            statuses << map.value("PlaybackStatus").toString();
    }
    void onSeeked(qlonglong position) { seeked << position; }
};

// A page over the GStreamer control with MPRIS on the bus; media.xml is
// written before it starts.
struct BusPage {
    FakeContext fx;
    SystemClock clock;
    std::unique_ptr<CPageMedia> page;

    bool Create(const QDBusConnection& bus, const MediaSettings& settings)
    {
        if (!SaveMediaSettings(Path(), settings, XmlErrorsToStderr()))
            return false;
        fx.context.clock = &clock;
        fx.context.media = [] { return std::unique_ptr<IMediaControl>(new CActiveMovie3()); };
        page = std::make_unique<CPageMedia>(fx, nullptr);
        return page->Create() && page->RegisterMpris(bus);
    }
    std::string Path() const { return fx.Path("media.xml").toStdString(); }
    QCheckBox* Box(int id) const { return page->Item<QCheckBox>(id); }
    void Play(int row)
    {
        auto* list = page->Item<QListWidget>(MediaIds::IDC_LIST);
        list->setCurrentRow(row);
        emit list->itemDoubleClicked(list->item(row));
    }
};

} // namespace

class TestPlayerBus : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus;
    QTemporaryDir dir;
    QByteArray oddPath;
    Listener listener;

    QDBusConnection Client() { return QDBusConnection("kx-client"); }
    QDBusConnection Service() { return QDBusConnection("kx-service"); }
    std::string File(const char* name) const { return dir.filePath(name).toStdString(); }
    static QString Url(const QByteArray& path) { return QString::fromLatin1("file://" + path.toPercentEncoding("/")); }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.korvex",
                                                              MprisService::kObjectPath, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = Client().asyncCall(message, 10000);
        QElapsedTimer waited;
        waited.start();
        while (!pending.isFinished() && waited.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QDBusMessage reply = pending.reply();
        // What the call set off (it runs once the answer has gone) has been
        // done and announced by the time the peer answers a ping.
        PrivateBus::Settle(Client(), "org.mpris.MediaPlayer2.korvex");
        return reply;
    }
    QVariant Get(const QString& interface, const QString& name)
    {
        const QDBusMessage reply = Call("org.freedesktop.DBus.Properties", "Get", {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant("error: " + reply.errorMessage());
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage Set(const QString& name, const QVariant& value)
    {
        return Call("org.freedesktop.DBus.Properties", "Set",
                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    }
    QVariantMap Metadata()
    {
        QVariantMap map;
        Get(kPlayer, "Metadata").value<QDBusArgument>() >> map;
        return map;
    }
    qlonglong Position() { return Get(kPlayer, "Position").toLongLong(); }
    static bool Near(qlonglong a, qlonglong b, qlonglong within) { return std::llabs(a - b) <= within; }

    // Plays the long clip and holds it at one second.
    bool PausedAtOne(BusPage& p)
    {
        p.Play(0);
        p.page->PausePlay();
        return p.page->Core().State() == PLAY_PAUSED && p.page->Core().SeekTo(1.0);
    }

    // Runs playerctl on the private bus while this thread serves the page.
    QString Playerctl(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus->Address());
        client.setProcessEnvironment(env);
        client.start("playerctl", QStringList{"--player=korvex"} + args);
        if (!client.waitForStarted(10000))
            return "not started";
        QElapsedTimer waited;
        waited.start();
        while (client.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            client.waitForFinished(20);
        }
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
            return "timed out";
        }
        if (exitCode)
            *exitCode = client.exitCode();
        PrivateBus::Settle(Client(), "org.mpris.MediaPlayer2.korvex");
        return QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(kxtest::WriteToneWav(File("long.wav"), 4.0));
        QVERIFY(kxtest::WriteToneWav(File("short.wav"), 1.5));
        QVERIFY(kxtest::WriteToneWav(File("short2.wav"), 1.5));
        // A line break, a space, a '%' and bytes that are not UTF-8.
        oddPath = QFile::encodeName(dir.path()) + "/odd\n caf\xe9 100%\xff.wav";
        QVERIFY(kxtest::WriteToneWav(oddPath.toStdString(), 1.5));
        QVERIFY(::access(oddPath.constData(), R_OK) == 0);

        bus = std::make_unique<PrivateBus>();
        if (!bus->Ok())
            QSKIP(qPrintable("no private bus: " + bus->Error()));
        QVERIFY(bus->Connect("kx-service").isConnected());
        QVERIFY(bus->Connect("kx-client").isConnected());
        QVERIFY(Client().connect("", MprisService::kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 &listener, SLOT(onChanged(QString, QVariantMap, QStringList))));
        QVERIFY(
            Client().connect("", MprisService::kObjectPath, kPlayer, "Seeked", &listener, SLOT(onSeeked(qlonglong))));
    }

    void cleanupTestCase()
    {
        bus.reset();
        // QTemporaryDir cannot remove a name that is not UTF-8.
        ::unlink(oddPath.constData());
    }

    // First, before anything has started GStreamer: the engine's types are
    // known (and announced) once it is up; the WAV that plays is among
    // them, raw audio is not. OpenUri takes files only.
    void supportedTypes()
    {
        BusPage p;
        MediaSettings s;
        s.list = {File("short.wav")};
        QVERIFY(p.Create(Service(), s));
        QCOMPARE(Get(kRoot, "SupportedUriSchemes").toStringList(), QStringList{"file"});
        QCOMPARE(Get(kRoot, "SupportedMimeTypes").toStringList(), QStringList{});
        p.Play(0);
        listener.Clear();
        p.page->PausePlay(); // an action announces what changed
        PrivateBus::Settle(Client(), "org.mpris.MediaPlayer2.korvex");
        const QStringList types = Get(kRoot, "SupportedMimeTypes").toStringList();
        QVERIFY2(types.contains("audio/x-wav"), qPrintable(types.join(',')));
        // A container that carries sound counts; a video codec alone plays
        // nothing here.
        QVERIFY(types.contains("application/ogg"));
        QVERIFY(types.contains("audio/x-vorbis"));
        QVERIFY(!types.contains("audio/x-raw"));
        QVERIFY(!types.contains("video/x-theora"));
        QVERIFY(listener.changed.contains("SupportedMimeTypes"));
    }

    // One call or page action on a page in a given state, and what must
    // read back and be announced afterwards.
    // setup: "playing" (the long clip), "paused at 1", "repeat on",
    //   "stopped". action: "set <property> <value>", "call <method> [args]",
    //   "click Repeat|Random", "slider <permille>". expect: properties (and
    //   "url", the Metadata's xesam:url; "error", the reply's error name;
    //   "Position" within a millisecond). repeat, random: the boxes and
    //   media.xml (-1: not looked at). heard: announced; quiet: not.
    // clang-format off
    void calls_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("expect");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("random");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QStringList>("quiet");

        QTest::newRow("LoopStatus Playlist turns Repeat on") << "playing" << "set LoopStatus Playlist"
            << QVariantMap{{"LoopStatus", "Playlist"}} << 1 << 0 << QStringList{"LoopStatus"} << QStringList{"Shuffle"};
        QTest::newRow("LoopStatus None turns Repeat off") << "repeat on" << "set LoopStatus None"
            << QVariantMap{{"LoopStatus", "None"}} << 0 << -1 << QStringList{"LoopStatus"} << QStringList{};
        QTest::newRow("LoopStatus Track leaves Repeat") << "repeat on" << "set LoopStatus Track"
            << QVariantMap{{"LoopStatus", "Playlist"}} << 1 << -1 << QStringList{} << QStringList{"LoopStatus"};
        QTest::newRow("Shuffle turns Random on") << "playing" << "set Shuffle true"
            << QVariantMap{{"Shuffle", true}, {"LoopStatus", "None"}} << 0 << 1 << QStringList{"Shuffle"}
            << QStringList{"LoopStatus"};
        QTest::newRow("Repeat box reads as LoopStatus") << "playing" << "click Repeat"
            << QVariantMap{{"LoopStatus", "Playlist"}} << 1 << 0 << QStringList{"LoopStatus"} << QStringList{};
        QTest::newRow("Random box reads as Shuffle") << "playing" << "click Random"
            << QVariantMap{{"Shuffle", true}} << 0 << 1 << QStringList{"Shuffle"} << QStringList{};
        QTest::newRow("Seek forward") << "paused at 1" << "call Seek 1500000"
            << QVariantMap{{"Position", 2500000}, {"CanSeek", true}} << -1 << -1 << QStringList{"Seeked"} << QStringList{};
        QTest::newRow("Seek back past the start") << "paused at 1" << "call Seek -5000000"
            << QVariantMap{{"Position", 0}} << -1 << -1 << QStringList{"Seeked"} << QStringList{};
        QTest::newRow("Seek past the end plays the next") << "playing" << "call Seek 60000000"
            << QVariantMap{{"url", "<short>"}, {"PlaybackStatus", "Playing"}} << -1 << -1 << QStringList{"Metadata"}
            << QStringList{"Seeked"};
        QTest::newRow("SetPosition on the current track") << "paused at 1" << "call SetPosition current 1500000"
            << QVariantMap{{"Position", 1500000}} << -1 << -1 << QStringList{"Seeked"} << QStringList{};
        QTest::newRow("SetPosition with a stale track id") << "paused at 1" << "call SetPosition stale 3000000"
            << QVariantMap{{"Position", 1000000}} << -1 << -1 << QStringList{} << QStringList{"Seeked"};
        QTest::newRow("SetPosition past the length") << "paused at 1" << "call SetPosition current 9000000"
            << QVariantMap{{"Position", 1000000}} << -1 << -1 << QStringList{} << QStringList{"Seeked"};
        QTest::newRow("the page's slider seeks") << "paused at 1" << "slider 500"
            << QVariantMap{{"Position", 2000000}} << -1 << -1 << QStringList{"Seeked"} << QStringList{};
        QTest::newRow("OpenUri of a file with odd bytes") << "stopped" << "call OpenUri <odd>"
            << QVariantMap{{"url", "<odd>"}, {"PlaybackStatus", "Playing"}, {"CanSeek", true}} << -1 << -1
            << QStringList{"Metadata", "PlaybackStatus"} << QStringList{};
        QTest::newRow("OpenUri of a web address") << "playing" << "call OpenUri http://example.org/a.wav"
            << QVariantMap{{"error", "org.freedesktop.DBus.Error.NotSupported"}, {"url", "<long>"}} << -1 << -1
            << QStringList{} << QStringList{"Metadata", "PlaybackStatus"};
        QTest::newRow("OpenUri of a missing file") << "playing" << "call OpenUri file:///no/such/file.wav"
            << QVariantMap{{"error", "org.freedesktop.DBus.Error.FileNotFound"}, {"url", "<long>"}} << -1 << -1
            << QStringList{} << QStringList{"Metadata"};
        QTest::newRow("Stop: Position reads 0") << "playing" << "call Stop"
            << QVariantMap{{"PlaybackStatus", "Stopped"}, {"Position", 0}, {"CanSeek", false}} << -1 << -1
            << QStringList{"PlaybackStatus", "CanSeek"} << QStringList{};
        QTest::newRow("Pause holds the position") << "playing" << "call Pause"
            << QVariantMap{{"PlaybackStatus", "Paused"}, {"CanSeek", true}} << -1 << -1
            << QStringList{"PlaybackStatus"} << QStringList{"Seeked"};
    }
    // clang-format on
    void calls()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QVariantMap, expect);
        QFETCH(int, repeat);
        QFETCH(int, random);
        QFETCH(QStringList, heard);
        QFETCH(QStringList, quiet);

        BusPage p;
        MediaSettings s;
        s.list = {File("long.wav"), File("short.wav")};
        s.repeat = setup == "repeat on" ? 1 : 0;
        QVERIFY(p.Create(Service(), s));
        if (setup == "playing" || setup == "repeat on") {
            p.Play(0);
            QCOMPARE(p.page->Core().State(), PLAY_RUNNING);
            // Under way, and seen so by the page's poll.
            QTRY_VERIFY_WITH_TIMEOUT(p.page->HostWindow()->PositionSeconds() > 0.05, 10000);
            p.page->OnTimer();
        } else if (setup == "paused at 1") {
            QVERIFY(PausedAtOne(p));
        }
        const QString currentId = Metadata().value("mpris:trackid").value<QDBusObjectPath>().path();
        PrivateBus::Settle(Client(), "org.mpris.MediaPlayer2.korvex");
        listener.Clear();

        QStringList words = action.split(' ');
        QDBusMessage reply;
        if (words[0] == "set") {
            const QVariant value = words[2] == "true" ? QVariant(true) : QVariant(words[2]);
            reply = Set(words[1], value);
        } else if (words[0] == "click") {
            p.Box(words[1] == "Repeat" ? 1084 : 1085)->click();
        } else if (words[0] == "slider") {
            p.page->Item<QSlider>(MediaIds::IDC_POSITION)->setValue(words[1].toInt());
            p.page->OnPositionReleased();
        } else if (words[1] == "Seek") {
            reply = Call(kPlayer, "Seek", {QVariant::fromValue(words[2].toLongLong())});
        } else if (words[1] == "SetPosition") {
            // Stale: the id of the clip before, as a client that read it
            // then would send it.
            const QString id = words[2] == "current" ? currentId : MprisService::TrackId(File("short.wav"));
            QVERIFY(id.startsWith("/org/korvex/track/") && (words[2] == "current") == (id == currentId));
            reply = Call(kPlayer, "SetPosition", {QVariant::fromValue(QDBusObjectPath(id)), words[3].toLongLong()});
        } else if (words[1] == "OpenUri") {
            reply = Call(kPlayer, "OpenUri", {words[2] == "<odd>" ? Url(oddPath) : words[2]});
        } else {
            reply = Call(kPlayer, words[1]);
        }
        PrivateBus::Settle(Client(), "org.mpris.MediaPlayer2.korvex");

        const QString error = expect.value("error").toString();
        if (words[0] != "click" && words[0] != "slider") {
            QCOMPARE(reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString(), error);
            if (!error.isEmpty())
                QVERIFY(!reply.errorMessage().isEmpty());
        }
        for (auto it = expect.cbegin(); it != expect.cend(); ++it) {
            if (it.key() == "error")
                continue;
            if (it.key() == "url") {
                const QString want = it.value() == "<odd>" ? Url(oddPath)
                                     : it.value() == "<short>"
                                         ? Url(QFile::encodeName(QString::fromStdString(File("short.wav"))))
                                         : Url(QFile::encodeName(QString::fromStdString(File("long.wav"))));
                QCOMPARE(Metadata().value("xesam:url").toString(), want);
            } else if (it.key() == "Position") {
                const qlonglong at = Position();
                QVERIFY2(Near(at, it.value().toLongLong(), 1000), qPrintable(QString::number(at)));
            } else {
                QCOMPARE(Get(kPlayer, it.key()), it.value());
            }
        }
        if (repeat >= 0) {
            QCOMPARE(p.Box(1084)->isChecked(), repeat == 1);
            QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).repeat, repeat);
        }
        if (random >= 0) {
            QCOMPARE(p.Box(1085)->isChecked(), random == 1);
            QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).random, random);
        }
        QStringList got = listener.changed;
        if (!listener.seeked.isEmpty())
            got << "Seeked";
        for (const QString& name : heard)
            QVERIFY2(got.contains(name), qPrintable(name + " not in " + got.join(',')));
        for (const QString& name : quiet)
            QVERIFY2(!got.contains(name), qPrintable(name + " in " + got.join(',')));
        // Seeked tells where the clip is now.
        if (!listener.seeked.isEmpty())
            QVERIFY(Near(listener.seeked.last(), Position(), 1000));
        if (action.contains("<odd>")) {
            const std::vector<std::string>& list = p.page->Core().PlayList();
            QCOMPARE(list.back(), oddPath.toStdString());
            QCOMPARE(p.page->Core().CurrentFile(), oddPath.toStdString());
        }
    }

    // Position is in microseconds, read from the player itself: held at
    // 1.5 s it reads 1,500,000 (a sample of the clip is 45 us).
    void positionInMicroseconds()
    {
        BusPage p;
        MediaSettings s;
        s.list = {File("long.wav")};
        QVERIFY(p.Create(Service(), s));
        p.Play(0);
        p.page->PausePlay();
        QVERIFY(p.page->Core().SeekTo(1.5));
        ClipInfo info;
        p.page->HostWindow()->GetClipInfo(info);
        const qlonglong at = Position();
        QVERIFY2(Near(at, 1500000, 100), qPrintable(QString::number(at)));
        QVERIFY2(Near(at, std::llround(info.position * 1e6), 1), qPrintable(QString::number(info.position)));
        // Playing on, it moves with the clip.
        p.page->StartPlay();
        QTRY_VERIFY_WITH_TIMEOUT(Position() > 1600000, 10000);
    }

    // Repeat on and a short clip: as one clip ends and the next starts,
    // PlaybackStatus never reads or is announced as anything but "Playing".
    void statusAcrossRepeat()
    {
        BusPage p;
        MediaSettings s;
        s.list = {File("short.wav"), File("short2.wav")};
        s.repeat = 1;
        QVERIFY(p.Create(Service(), s));
        p.Play(0);
        const QString first = Metadata().value("xesam:url").toString();
        listener.Clear();
        QStringList read;
        QElapsedTimer waited;
        waited.start();
        int changes = 0;
        QString last = first;
        // Two track changes, read every 20 ms or so.
        while (changes < 2 && waited.elapsed() < 30000) {
            QTest::qWait(20);
            read << Get(kPlayer, "PlaybackStatus").toString();
            const QString now = Metadata().value("xesam:url").toString();
            if (now != last) {
                ++changes;
                last = now;
            }
        }
        QCOMPARE(changes, 2);
        QCOMPARE(read.count("Playing"), read.size());
        QVERIFY2(!listener.statuses.contains("Stopped"), qPrintable(listener.statuses.join(',')));
        QVERIFY(listener.changed.contains("Metadata"));
    }

    // playerctl, a real client, on the same bus.
    void playerctl()
    {
        if (QStandardPaths::findExecutable("playerctl").isEmpty())
            QSKIP("playerctl is not installed");
        BusPage p;
        MediaSettings s;
        s.list = {File("long.wav"), File("short.wav")};
        QVERIFY(p.Create(Service(), s));
        QVERIFY(PausedAtOne(p));
        QCOMPARE(Playerctl({"status"}), QString("Paused"));
        QCOMPARE(Playerctl({"loop"}), QString("None"));
        Playerctl({"loop", "Playlist"});
        QVERIFY(p.Box(1084)->isChecked());
        QCOMPARE(Playerctl({"loop"}), QString("Playlist"));
        Playerctl({"shuffle", "On"});
        QVERIFY(p.Box(1085)->isChecked());
        QCOMPARE(Playerctl({"shuffle"}), QString("On"));
        QVERIFY(std::fabs(Playerctl({"position"}).toDouble() - 1.0) < 0.001);
        Playerctl({"position", "2.5"}); // SetPosition with the current track id
        QVERIFY2(Near(Position(), 2500000, 1000), qPrintable(QString::number(Position())));
        Playerctl({"position", "1-"}); // Seek back a second
        QVERIFY2(Near(Position(), 1500000, 1000), qPrintable(QString::number(Position())));
        Playerctl({"open", Url(oddPath)});
        QCOMPARE(p.page->Core().CurrentFile(), oddPath.toStdString());
        QCOMPARE(Playerctl({"status"}), QString("Playing"));
        int rc = 0;
        Playerctl({"open", "https://example.org/a.wav"}, &rc);
        QCOMPARE(p.page->Core().CurrentFile(), oddPath.toStdString());
        Playerctl({"stop"});
        QCOMPARE(Playerctl({"position"}).toDouble(), 0.0);
    }
};

int main(int argc, char** argv)
{
    // Silent, in real time, with or without a sound server.
    qputenv("KORVEX_AUDIO_SINK", "fake");
    QApplication app(argc, argv);
    TestPlayerBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_bus.moc"
