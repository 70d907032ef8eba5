// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The play-list logic over the real GStreamer control, on short clips the
// test writes and plays silently in real time: the end of a clip is seen,
// a file that cannot be opened is skipped, tags, times and seeking come
// through the host.
#include "media/ActiveMovie3.h"
#include "player/MediaHost.h"
#include "player/MediaPlayerCore.h"
#include "tests/media/MediaFixtures.h"
#include "tests/player/PlayerFakes.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kx;

namespace {

struct EngineHosts : IHostProvider {
    std::unique_ptr<MediaHost> host;
    IPlayerHost* Host() override { return host.get(); }
    IPlayerHost* EnsureHost() override
    {
        if (!host)
            host = std::make_unique<MediaHost>([] { return std::unique_ptr<IMediaControl>(new CActiveMovie3()); });
        return host.get();
    }
};

// Runs the event loop (the control's bus messages arrive through it) until
// done() or the bound; the guard clock moves a second per poll.
template <class F> bool PollUntil(MediaPlayerCore& core, TickClock& clock, F done, int boundMs = 15000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < boundMs) {
        QTest::qWait(100);
        clock.ms += 1000;
        ClipInfo info;
        core.Poll(info);
    }
    return done();
}

} // namespace

class TestPlayerEngine : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    std::string File(const char* name) const { return dir.filePath(name).toStdString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(kxtest::WriteToneWav(File("a.wav"), 0.6, {"Ann", "Tone A", "(c) Ann"}));
        QVERIFY(kxtest::WriteToneWav(File("b.wav"), 0.6));
        QVERIFY(kxtest::WriteToneWav(File("long.wav"), 4.0));
        QVERIFY(kxtest::WriteText(File("bad.mp3"), "not a sound\n"));
    }

    void clipInfoAndSeek()
    {
        EngineHosts hosts;
        IPlayerHost* host = hosts.EnsureHost();
        std::string reason;
        QVERIFY2(host->OpenFile(File("a.wav"), &reason), reason.c_str());
        ClipInfo info;
        host->GetClipInfo(info);
        QCOMPARE(info.author, std::string("Ann"));
        QCOMPARE(info.title, std::string("Tone A"));
        QCOMPARE(info.copyright, std::string("(c) Ann"));
        QCOMPARE(info.durationText, std::string("00:00"));
        QVERIFY(info.position > 0.0); // playing at once, never 0 while playing

        QVERIFY(host->OpenFile(File("long.wav"), &reason));
        QCOMPARE(host->PausePlayer(), 1);
        host->SeekPermille(500);
        QTest::qWait(100);
        host->GetClipInfo(info);
        QVERIFY2(std::abs(info.position - 2.0) < 0.1, QByteArray::number(info.position));
        QVERIFY2(info.positionPermille >= 475 && info.positionPermille <= 525,
                 QByteArray::number(info.positionPermille));
        QCOMPARE(info.positionText, std::string("00:02"));
        QCOMPARE(info.durationText, std::string("00:04"));

        QVERIFY(!host->OpenFile(File("bad.mp3"), &reason));
        QVERIFY(!reason.empty());
        host->GetClipInfo(info);
        QCOMPARE(info.position, 0.0);
    }

    void repeatSkipsWhatCannotPlay()
    {
        TickClock clock;
        EngineHosts hosts;
        MediaPlayerCore core(hosts, clock, "", XmlErrorsToStderr());
        core.AddFiles({File("a.wav"), File("bad.mp3"), File("b.wav")});
        core.SetOptions(true, false);
        std::string reason;
        QVERIFY2(core.PlaySelected(0, &reason), reason.c_str());
        QVERIFY(PollUntil(core, clock, [&] { return core.CurrentFile() == File("b.wav"); }));
        QCOMPARE(core.State(), PLAY_RUNNING);
        QVERIFY2(core.SkipNote().find("bad.mp3") != std::string::npos, core.SkipNote().c_str());
        // b ends: round to the first entry again.
        QVERIFY(PollUntil(core, clock, [&] { return core.CurrentFile() == File("a.wav"); }));
        QVERIFY(core.SkipNote().empty());
    }

    // Repeat off: once the clip has ended the page reads stopped (so the
    // media keys see "Stopped"), and a start plays the same clip again.
    void endWithoutRepeatStopsAndPlaysAgain()
    {
        TickClock clock;
        EngineHosts hosts;
        MediaPlayerCore core(hosts, clock, "", XmlErrorsToStderr());
        core.AddFiles({File("a.wav"), File("b.wav")});
        QVERIFY(core.PlaySelected(0));
        QCOMPARE(core.State(), PLAY_RUNNING);
        QVERIFY(PollUntil(core, clock, [&] { return core.State() == PLAY_STOPPED; }));
        QCOMPARE(core.CurrentFile(), File("a.wav"));
        ClipInfo info;
        hosts.host->GetClipInfo(info);
        QCOMPARE(info.position, 0.0);
        const PlayButtons b = core.Buttons();
        QVERIFY(b.start && !b.pause && !b.stop);

        std::string reason;
        QVERIFY2(core.StartPlay(&reason), reason.c_str());
        QCOMPARE(core.State(), PLAY_RUNNING);
        hosts.host->GetClipInfo(info);
        QVERIFY(info.position > 0.0);
        QCOMPARE(info.fileName, File("a.wav"));
        // And it ends again the same way.
        QVERIFY(PollUntil(core, clock, [&] { return core.State() == PLAY_STOPPED; }));
    }
};

int main(int argc, char** argv)
{
    // Silent, in real time, with or without a sound server.
    qputenv("KORVEX_AUDIO_SINK", "fake");
    QCoreApplication app(argc, argv);
    TestPlayerEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_engine.moc"
