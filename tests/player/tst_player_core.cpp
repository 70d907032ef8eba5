// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The mini player's logic: host calls and clock texts, the play list rules,
// the play order, the end of a track, the start guard, media.xml.
#include "config/XmlFile.h"
#include "player/MediaHost.h"
#include "player/MediaPlayerCore.h"
#include "player/MediaSettings.h"
#include "player/PathText.h"
#include "tests/player/PlayerFakes.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <stdexcept>

using namespace kx;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// The data tables write play lists as one comma-separated string. Empty parts are dropped, so ""
// gives an empty list rather than a list with one empty path, and a path with a comma in it cannot
// be written this way.
std::vector<std::string> Split(const QString& text)
{
    std::vector<std::string> out;
    for (const QString& s : text.split(',', Qt::SkipEmptyParts))
        out.push_back(s.toStdString());
    return out;
}

// The reverse of Split, so that a list can be compared in one QCOMPARE and a mismatch prints every
// path in order.
QString Join(const std::vector<std::string>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << QString::fromStdString(s);
    return out.join(',');
}

// The "open" calls the fake saw, joined: which files were loaded, in order.
QString Opened(const FakeMediaControl& fake)
{
    // Only entries that begin with "open " count, and the five characters of that prefix are cut
    // off. An open that failed is listed as well, which is how the skip tests see which broken
    // entries were tried.
    QStringList out;
    for (const auto& call : fake.Calls())
        if (call.rfind("open ", 0) == 0)
            out << QString::fromStdString(call.substr(5));
    return out.join(',');
}

// A control that throws from the calls a test picks.
struct ThrowingControl : FakeMediaControl {
    // Off at first, so that a test can start the player normally and then make a working control
    // fail.
    bool throwOnRun = false;
    bool Run() override
    {
        if (throwOnRun)
            throw std::runtime_error("engine fault");
        return FakeMediaControl::Run();
    }
};

// The logic under test together with its fakes. The clock and the hosts are declared before the
// core because the core works through them: members are built in this order and destroyed in
// reverse. The constructor fills the play list but does not read the settings file; a test that
// wants the stored values calls LoadSettings() itself.
struct Player {
    TickClock clock;
    FakeHosts hosts;
    MediaPlayerCore core{hosts, clock, "", XmlErrorsToStderr()};
    explicit Player(const QString& list = "", const QString& settings = "")
        : core(hosts, clock, settings.toStdString(), XmlErrorsToStderr())
    {
        core.AddFiles(Split(list));
    }
    // One poll after the guard has run out.
    void PollLater(double atPosition)
    {
        // Moving the clock by the whole guard time makes a reported 0 count as the end of the clip
        // even if no poll has seen it under way. The control must exist by now, since hosts.fake
        // is used without a check.
        clock.ms += MediaPlayerCore::kStartGuardMs;
        hosts.fake->ReportPosition(atPosition);
        ClipInfo info;
        core.Poll(info);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another with _data appended
// supplies the rows for it. Each test builds its own fakes, so none depends on what another left
// behind. Time passes only when a test adds to clock.ms, and an end of track is noticed only when
// a test calls Poll().
class TestPlayerCore : public QObject {
    Q_OBJECT

private slots:
    // clang-format off
    void clockTexts_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("durationText");
        QTest::addColumn<QString>("positionText");
        QTest::addColumn<int>("permille");
        QTest::newRow("59.9 s") << 59.9 << 1.0 << 30.0 << "00:59" << "00:30" << 500;
        QTest::newRow("3599 s") << 3599.0 << 1.0 << 3599.0 << "59:59" << "59:59" << 1000;
        // The hour field appears from 3600 s on, and its first digit is not padded. The slider
        // value is cut, not rounded: 61 of 3600 s is 16.94 permille, which gives 16.
        QTest::newRow("3600 s") << 3600.0 << 1.0 << 61.0 << "1:00:00" << "01:01" << 16;
        QTest::newRow("10 h") << 36000.0 << 1.0 << 3661.0 << "10:00:00" << "1:01:01" << 101;
        // The texts show playing time at the current rate, so 100 s and 50 s at rate 2 read 00:50
        // and 00:25. The permille compares the undivided values, 50 of 100, and stays at 500.
        QTest::newRow("rate 2") << 100.0 << 2.0 << 50.0 << "00:50" << "00:25" << 500;
        // This row and the next divide by zero. A zero duration gives permille 0, and a zero rate
        // gives 00:00 for both texts, while the permille, which does not use the rate, is still 10
        // of 100 s.
        QTest::newRow("duration 0") << 0.0 << 1.0 << 0.0 << "00:00" << "00:00" << 0;
        QTest::newRow("rate 0") << 100.0 << 0.0 << 10.0 << "00:00" << "00:00" << 100;
    }
    // clang-format on
    void clockTexts()
    {
        QFETCH(double, duration);
        QFETCH(double, rate);
        QFETCH(double, position);
        QFETCH(QString, durationText);
        QFETCH(QString, positionText);
        QFETCH(int, permille);

        FakeHosts hosts;
        // Control() makes the player ahead of time. Without it the host would make one only in
        // OpenFile, too late to tell the fake the clip's length and texts.
        RateFake& fake = hosts.Control();
        fake.AddClip("/m/a.mp3", {duration, "Ann", "Song", "(c) Ann", "5"});
        fake.rate = rate;
        QVERIFY(hosts.host->OpenFile("/m/a.mp3", nullptr));
        fake.ReportPosition(position);
        ClipInfo info;
        hosts.host->GetClipInfo(info);
        QCOMPARE(QString::fromStdString(info.durationText), durationText);
        QCOMPARE(QString::fromStdString(info.positionText), positionText);
        QCOMPARE(info.positionPermille, permille);
        // The position stays in seconds of the clip, not divided by the rate: in the row with rate
        // 2 it is 50 here while the text says 00:25.
        QCOMPARE(info.position, position);
        QCOMPARE(info.author, std::string("Ann"));
        QCOMPARE(info.title, std::string("Song"));
        QCOMPARE(info.copyright, std::string("(c) Ann"));
        QCOMPARE(info.rating, std::string("5"));
        QCOMPARE(info.fileName, std::string("/m/a.mp3"));
    }

    void clockTextOfLargeValues()
    {
        QCOMPARE(ClockText(0), std::string("00:00"));
        // The largest 32-bit count of seconds: 1193046 hours are 4294965600 s, and the 1695 s left
        // over are 28 minutes and 15 seconds. The hours are neither capped nor cut to a fixed
        // width.
        QCOMPARE(ClockText(4294967295u), std::string("1193046:28:15"));
        // A quotient that is infinite or not a number gives 0, so callers need not check for a
        // zero divisor. One too large for any integer type gives 0 as well, while 4294967303 keeps
        // just its low 32 bits, 7.
        QCOMPARE(TruncatedQuotient(1.0, 0.0), 0);
        QCOMPARE(TruncatedQuotient(-1.0, 0.0), 0);
        QCOMPARE(TruncatedQuotient(0.0, 0.0), 0);
        QCOMPARE(TruncatedQuotient(1e300, 1.0), 0);
        QCOMPARE(TruncatedQuotient(4294967296.0 + 7, 1.0), 7); // low 32 bits
    }

    void hostWithoutPlayer()
    {
        // The factory makes nothing: every call is harmless.
        MediaHost host([] { return std::unique_ptr<IMediaControl>(); });
        std::string reason;
        QVERIFY(!host.OpenFile("/m/a.mp3", &reason));
        QVERIFY(!reason.empty());
        QCOMPARE(host.RunPlayer(), 0);
        QCOMPARE(host.PausePlayer(), 0);
        QCOMPARE(host.StopPlayer(), 0);
        host.SetPlayerVolume(40);
        host.SeekPermille(500);
        ClipInfo info;
        // Filled in beforehand to show that GetClipInfo clears the old texts even when there is no
        // player to ask. Otherwise a caller that reuses its ClipInfo would go on showing the last
        // clip.
        info.title = "stale";
        host.GetClipInfo(info);
        QCOMPARE(info.title, std::string());
        QCOMPARE(info.durationText, std::string("00:00"));
        QCOMPARE(info.position, 0.0);
    }

    void faultRemovesPlayer()
    {
        // The host owns the control it is given; this plain pointer is kept to switch the fault on
        // later and to free the control at the end.
        ThrowingControl* control = nullptr;
        MediaHost host([&control] {
            auto c = std::make_unique<ThrowingControl>();
            control = c.get();
            return c;
        });
        QVERIFY(host.OpenFile("/m/a.mp3", nullptr));
        QCOMPARE(host.RunPlayer(), 1);
        // The fault comes after a successful run, so it hits a player in use. The host catches the
        // exception and answers 0 like any other failure; PlayerLost() is what tells the two
        // apart.
        control->throwOnRun = true;
        QCOMPARE(host.RunPlayer(), 0);
        QVERIFY(host.PlayerLost());
        QVERIFY(!host.Player());
        // Not made again for the rest of the host's life.
        QCOMPARE(host.StopPlayer(), 0);
        QVERIFY(!host.OpenFile("/m/a.mp3", nullptr));
        delete control; // the host let go of it without destroying it
    }

    void playerMadeWhenFirstNeeded()
    {
        FakeHosts hosts;
        hosts.EnsureHost();
        // Setting the volume, stopping and asking for clip details do not need a player, so none
        // is made for them. The host remembers the volume and hands it to the player once OpenFile
        // makes one: slider 40 arrives as -800.
        hosts.host->SetPlayerVolume(40);
        hosts.host->StopPlayer();
        ClipInfo info;
        hosts.host->GetClipInfo(info);
        QVERIFY(!hosts.fake);
        QVERIFY(hosts.host->OpenFile("/m/a.mp3", nullptr));
        QVERIFY(hosts.fake);
        // The options the end-of-track test relies on, and the volume given before.
        QVERIFY(hosts.fake->AutoStart());
        QVERIFY(hosts.fake->AutoRewind());
        QCOMPARE(hosts.fake->Volume(), -800);
        // Nothing has called RunPlayer: with AutoStart set, opening the file is enough to start
        // it.
        QVERIFY(hosts.fake->Playing());
    }

    void seekPermille_data()
    {
        QTest::addColumn<int>("permille");
        QTest::addColumn<double>("seconds");
        // The permille is taken of the clip's length: 500 of 1000 on a 200 s clip is a seek to 100
        // s.
        QTest::newRow("half") << 500 << 100.0;
        QTest::newRow("end") << 1000 << 200.0;
        QTest::newRow("start") << 0 << 0.0;
    }
    void seekPermille()
    {
        QFETCH(int, permille);
        QFETCH(double, seconds);
        Player p("/m/a.mp3");
        p.hosts.Control().AddClip("/m/a.mp3", {200.0, "", "", "", ""});
        QVERIFY(p.core.PlaySelected(0));
        // Drops the calls that loading the clip made, so that the comparison below sees the seek
        // alone.
        p.hosts.fake->ClearCalls();
        p.core.SeekPermille(permille);
        // std::to_string writes six decimals, so the call expected for the first row is "seek
        // 100.000000".
        QCOMPARE(p.hosts.fake->Calls(), std::vector<std::string>{"seek " + std::to_string(seconds)});
    }

    void volume_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("volume");
        QTest::newRow("top") << 0 << 0;
        // Each slider step takes 20 off the volume, and slider 0 is the loudest: 40 gives -800 and
        // 100 gives -2000. Values outside 0 to 100 can come from a hand-edited file and are held
        // to the nearer end, so 150 gives -2000 and -5 gives 0.
        QTest::newRow("40") << 40 << -800;
        QTest::newRow("bottom") << 100 << -2000;
        QTest::newRow("hand-edited above") << 150 << -2000;
        QTest::newRow("hand-edited below") << -5 << 0;
    }
    void volume()
    {
        QFETCH(int, slider);
        QFETCH(int, volume);
        QCOMPARE(SliderToVolume(slider), volume);
        Player p;
        RateFake& fake = p.hosts.Control();
        QVERIFY(p.core.SetVolume(slider));
        QCOMPARE(fake.Volume(), volume);
        // The core keeps the slider value as it was given, even out of range. Only the volume
        // passed to the control is held within limits.
        QCOMPARE(p.core.Volume(), slider);
    }

    void volumeWithoutHostChangesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("media.xml");
        Player p("", file);
        // Nothing has made a host here, so there is no player to take the volume. The call is
        // refused before the value is kept, and both the core and media.xml still read 0.
        QVERIFY(!p.core.SetVolume(40));
        QCOMPARE(p.core.Volume(), 0);
        QCOMPARE(LoadMediaSettings(file.toStdString(), XmlErrorsToStderr()).volumn, 0);
    }

    // clang-format off
    void addFiles_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("list");
        // Paths are compared exactly, letter case included, both with the list and within the
        // files being added. AddFiles returns just the paths that were new, in the order given.
        QTest::newRow("same path twice") << "/m/a.mp3" << "/m/a.mp3" << "" << "/m/a.mp3";
        QTest::newRow("letter case differs") << "/m/a.mp3" << "/m/A.mp3" << "/m/A.mp3" << "/m/a.mp3,/m/A.mp3";
        QTest::newRow("twice in one choice") << "" << "/m/b.mp3,/m/b.mp3" << "/m/b.mp3" << "/m/b.mp3";
        // /m/c.mp3 is there already and keeps its place at the front; the two new paths follow in
        // the order chosen, not sorted.
        QTest::newRow("order kept") << "/m/c.mp3" << "/m/b.mp3,/m/c.mp3,/m/a.mp3" << "/m/b.mp3,/m/a.mp3"
                                    << "/m/c.mp3,/m/b.mp3,/m/a.mp3";
    }
    // clang-format on
    void addFiles()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, added);
        QFETCH(QString, list);
        Player p(first);
        QCOMPARE(Join(p.core.AddFiles(Split(second))), added);
        QCOMPARE(Join(p.core.PlayList()), list);
        QVERIFY(!p.hosts.fake); // adding plays nothing
    }

    void removeSelected()
    {
        Player p("/m/a.mp3,/m/b.mp3");
        // The valid rows are 0 and 1, so -1, which a list box gives for no selection, and 2, one
        // past the end, are both refused and leave the list alone.
        QVERIFY(!p.core.RemoveSelected(-1));
        QVERIFY(!p.core.RemoveSelected(2));
        QCOMPARE(Join(p.core.PlayList()), QString("/m/a.mp3,/m/b.mp3"));

        QVERIFY(p.core.PlaySelected(0));
        QVERIFY(p.core.RemoveSelected(0));
        QCOMPARE(Join(p.core.PlayList()), QString("/m/b.mp3"));
        QCOMPARE(p.core.State(), PLAY_RUNNING); // the entry playing goes on
        QVERIFY(p.hosts.fake->Playing());
    }

    void removeDuplicateFromFileKeepsRows()
    {
        // Duplicates can come from media.xml; the row removed is the one
        // that goes, so the list box and the play list stay alike.
        QTemporaryDir dir;
        const QString file = dir.filePath("media.xml");
        MediaSettings stored;
        // The duplicate has to come from a file, as AddFiles would drop it.
        stored.list = {"/m/a.mp3", "/m/b.mp3", "/m/a.mp3"};
        QVERIFY(SaveMediaSettings(file.toStdString(), stored, XmlErrorsToStderr()));
        Player p("", file);
        p.core.LoadSettings();
        // Row 2 is the second /m/a.mp3. Removing by path instead would take row 0 and leave
        // /m/b.mp3,/m/a.mp3, which no longer matches the rows on screen.
        QVERIFY(p.core.RemoveSelected(2));
        QCOMPARE(Join(p.core.PlayList()), QString("/m/a.mp3,/m/b.mp3"));
    }

    void playOrder_data()
    {
        QTest::addColumn<QString>("current"); // "" plays nothing first
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("<< on the first plays the last") << "/m/a" << false << "/m/c";
        QTest::newRow("<< in the middle") << "/m/b" << false << "/m/a";
        QTest::newRow(">> in the middle") << "/m/b" << true << "/m/c";
        QTest::newRow(">> on the last plays the first") << "/m/c" << true << "/m/a";
        // A current file that is not in the list has no neighbours, so both directions go to the
        // first entry. Going back from there does not wrap to the last.
        QTest::newRow("<< not in the list") << "/x/open" << false << "/m/a";
        QTest::newRow(">> not in the list") << "/x/open" << true << "/m/a";
        QTest::newRow(">> with nothing played") << "" << true << "/m/a";
    }
    void playOrder()
    {
        QFETCH(QString, current);
        QFETCH(bool, next);
        QFETCH(QString, chosen);
        Player p("/m/a,/m/b,/m/c");
        // OpenAndPlay rather than PlaySelected, because some rows need a current file that is not
        // in the play list.
        if (!current.isEmpty())
            QVERIFY(p.core.OpenAndPlay(current.toStdString()));
        QVERIFY(next ? p.core.PlayNext() : p.core.PlayPrevious());
        QCOMPARE(QString::fromStdString(p.core.CurrentFile()), chosen);
        QCOMPARE(QString::fromStdString(p.hosts.fake->FileName()), chosen);
        QVERIFY(p.hosts.fake->Playing());
        QCOMPARE(p.core.State(), PLAY_RUNNING);
        // The last letter of the path gives its row: /m/c is 'c' - 'a' = 2. The row to select must
        // follow the file now playing.
        QCOMPARE(p.core.Buttons().selectRow, int(chosen.back().toLatin1() - 'a'));
    }

    void previousNextWithEmptyList()
    {
        Player p;
        QVERIFY(!p.core.PlayNext());
        QVERIFY(!p.core.PlayPrevious());
        // An empty list is noticed before a host is asked for, so pressing the buttons does not
        // make one for nothing.
        QVERIFY(!p.hosts.host);
        QVERIFY(!p.core.Buttons().next);
        QVERIFY(!p.core.Buttons().previous);
    }

    void nextWhilePausedLoadsTheEntry()
    {
        Player p("/m/a,/m/b");
        QVERIFY(p.core.PlaySelected(0));
        p.core.PausePlay();
        QVERIFY(p.hosts.fake->Paused());
        // Moving to another entry while paused must load that entry; resuming would carry on with
        // /m/a instead.
        QVERIFY(p.core.PlayNext());
        QCOMPARE(p.hosts.fake->FileName(), std::string("/m/b"));
        QVERIFY(p.hosts.fake->Playing());
        // "Start" while paused resumes the loaded clip.
        p.core.PausePlay();
        p.hosts.fake->ClearCalls();
        QVERIFY(p.core.StartPlay());
        // A single "run" and no "open": loading the clip again would lose the place where it was
        // paused.
        QCOMPARE(p.hosts.fake->Calls(), std::vector<std::string>{"run"});
    }

    void openAndPlayDoesNotAdd()
    {
        Player p("/m/a");
        QVERIFY(p.core.OpenAndPlay("/x/open.mp3"));
        QCOMPARE(Join(p.core.PlayList()), QString("/m/a"));
        // The file playing is not in the list, so no row is to be selected.
        QCOMPARE(p.core.Buttons().selectRow, -1);
    }

    void failedStartKeepsState()
    {
        Player p("/m/a,/m/bad");
        RateFake& fake = p.hosts.Control();
        fake.FailOpen("/m/bad", "no audio stream in /m/bad");
        QVERIFY(p.core.PlaySelected(0));
        // Six seconds let the guard of the first start run out. StartGuard() being false below
        // therefore shows that the failed start did not begin a new one.
        p.clock.ms += 6000;
        std::string reason;
        QVERIFY(!p.core.PlayNext(&reason));
        QCOMPARE(reason, std::string("no audio stream in /m/bad"));
        // The state is set only by a start that succeeds, so it still holds the value from /m/a
        // although the control no longer plays.
        QCOMPARE(p.core.State(), PLAY_RUNNING);
        QVERIFY(!p.core.StartGuard());
        QVERIFY(!fake.Playing());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("enabled"); // start pause stop
        // The three digits are the start, pause and stop buttons. Before anything has been played
        // all three are off, even with an entry in the list.
        QTest::newRow("none") << "" << int(PLAY_NONE) << "000";
        QTest::newRow("running") << "play" << int(PLAY_RUNNING) << "011";
        QTest::newRow("paused") << "play,pause" << int(PLAY_PAUSED) << "101";
        QTest::newRow("stopped") << "play,stop" << int(PLAY_STOPPED) << "100";
        QTest::newRow("resumed") << "play,pause,start" << int(PLAY_RUNNING) << "011";
    }
    void buttons()
    {
        QFETCH(QString, steps);
        QFETCH(int, state);
        QFETCH(QString, enabled);
        Player p("/m/a");
        for (const QString& step : steps.split(',', Qt::SkipEmptyParts)) {
            if (step == "play")
                QVERIFY(p.core.PlaySelected(0));
            else if (step == "pause")
                p.core.PausePlay();
            else if (step == "stop")
                p.core.StopPlay();
            else if (step == "start")
                QVERIFY(p.core.StartPlay());
        }
        QCOMPARE(int(p.core.State()), state);
        const PlayButtons b = p.core.Buttons();
        QCOMPARE(QString("%1%2%3").arg(int(b.start)).arg(int(b.pause)).arg(int(b.stop)), enabled);
        // The next and previous buttons depend on the list having entries, not on the play state.
        QVERIFY(b.next && b.previous);
    }

    void stopAndPauseWithoutHost()
    {
        Player p("/m/a");
        p.core.StopPlay();
        p.core.PausePlay();
        QCOMPARE(p.core.State(), PLAY_NONE);
        QVERIFY(p.core.PlaySelected(0));
        // The host goes away without the core being told. Pausing then has nothing to act on and
        // leaves the state at running, and Poll returns false because there is no clip to read.
        p.hosts.Close();
        p.core.PausePlay();
        QCOMPARE(p.core.State(), PLAY_RUNNING);
        ClipInfo info;
        QVERIFY(!p.core.Poll(info));
        // A start makes a new host, which loads the file again.
        QVERIFY(p.core.StartPlay());
        QCOMPARE(p.hosts.made, 2);
        QCOMPARE(p.hosts.fake->FileName(), std::string("/m/a"));
        // No host can be made: the starts give up.
        p.hosts.Close();
        // Close() has to come first: EnsureHost looks at refuse only when there is no host yet.
        p.hosts.refuse = true;
        std::string reason;
        QVERIFY(!p.core.StartPlay(&reason));
        QVERIFY(!reason.empty());
        QVERIFY(!p.core.PlaySelected(0));
        QVERIFY(!p.core.OpenAndPlay("/m/a"));
    }

    // clang-format off
    void endOfTrack_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("then");  // "" = nothing loaded after the end
        // The last column lists every open, the first one included. "/m/c,/m/a" means that /m/c
        // was played and, after its end, the list wrapped round to /m/a.
        QTest::newRow("repeat: last wraps to first") << "/m/a,/m/b,/m/c" << "/m/c" << true << "/m/c,/m/a";
        QTest::newRow("repeat: middle goes on") << "/m/a,/m/b,/m/c" << "/m/a" << true << "/m/a,/m/b";
        QTest::newRow("repeat: not in list plays first") << "/m/a,/m/b" << "/x/o" << true << "/x/o,/m/a";
        // With no list to go on in, Repeat plays the same file again, so it is opened twice.
        QTest::newRow("repeat: empty list plays again") << "" << "/x/o" << true << "/x/o,/x/o";
        QTest::newRow("no repeat: stays") << "/m/a,/m/b" << "/m/a" << false << "/m/a";
    }
    // clang-format on
    void endOfTrack()
    {
        QFETCH(QString, list);
        QFETCH(QString, playing);
        QFETCH(bool, repeat);
        QFETCH(QString, then);
        Player p(list);
        p.core.SetOptions(repeat, false);
        QVERIFY(p.core.OpenAndPlay(playing.toStdString()));
        p.hosts.fake->ReachEnd();
        // No poll has seen this clip under way, so a position of 0 counts as its end only after
        // the guard time has passed.
        p.clock.ms += MediaPlayerCore::kStartGuardMs;
        ClipInfo info;
        QVERIFY(p.core.Poll(info));
        QCOMPARE(info.position, 0.0);
        QCOMPARE(Opened(*p.hosts.fake), then);
        QCOMPARE(p.core.State(), repeat ? PLAY_RUNNING : PLAY_STOPPED);
        QCOMPARE(p.hosts.fake->Playing(), repeat);
        if (!repeat) {
            // Ended without Repeat: stopped, so "Start" loads the clip again.
            const PlayButtons b = p.core.Buttons();
            QVERIFY(b.start && !b.pause && !b.stop);
            QCOMPARE(QString::fromStdString(p.core.Status(info).right), QString("00:00 / 01:00"));
            // Once stopped, Poll returns false, so the same end is not handled a second time.
            QVERIFY(!p.core.Poll(info));
            QVERIFY(p.core.StartPlay());
            // Starting after a stop opens the file again, unlike starting after a pause, which
            // only runs it on.
            QCOMPARE(Opened(*p.hosts.fake), then + "," + playing);
            QVERIFY(p.hosts.fake->Playing());
            QCOMPARE(p.core.State(), PLAY_RUNNING);
        }
    }

    void startGuard()
    {
        Player p("/m/a,/m/b");
        p.core.SetOptions(true, false);
        QVERIFY(p.core.PlaySelected(0));
        QVERIFY(p.core.StartGuard());
        // A fresh clip that still reports 0 is not taken for an ended one.
        p.hosts.fake->ReportPosition(0.0);
        ClipInfo info;
        // Each turn counts 1000 ms but moves the clock by 999, so the clock stays behind the count
        // and every poll in the loop falls inside the guard. The 5 ms added afterwards carry it
        // past the end.
        for (std::uint64_t waited = 0; waited < MediaPlayerCore::kStartGuardMs; waited += 1000) {
            QVERIFY(p.core.Poll(info));
            p.clock.ms += 999;
        }
        QCOMPARE(Opened(*p.hosts.fake), QString("/m/a"));
        p.clock.ms += 5;
        QVERIFY(!p.core.StartGuard());
        QVERIFY(p.core.Poll(info));
        QCOMPARE(Opened(*p.hosts.fake), QString("/m/a,/m/b"));
        QVERIFY(p.core.StartGuard()); // the advance started it anew
    }

    // A clip seen under way that reads 0 again has ended, however short it
    // is: the guard is for clips that have not started yet.
    void shortClipEndsAtTheNextPoll_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("then");
        QTest::newRow("repeat goes on") << true << "/m/a,/m/b";
        QTest::newRow("no repeat stops") << false << "/m/a";
    }
    void shortClipEndsAtTheNextPoll()
    {
        QFETCH(bool, repeat);
        QFETCH(QString, then);
        Player p("/m/a,/m/b");
        p.core.SetOptions(repeat, false);
        QVERIFY(p.core.PlaySelected(0));
        // A poll that reads a position above 0 marks the clip as under way. From then on a 0 means
        // its end, with no need to wait for the guard.
        p.hosts.fake->ReportPosition(0.5);
        ClipInfo info;
        QVERIFY(p.core.Poll(info));
        p.clock.ms += 1000;
        p.hosts.fake->ReachEnd();
        QVERIFY(p.core.Poll(info));
        QCOMPARE(Opened(*p.hosts.fake), then);
        QCOMPARE(p.core.State(), repeat ? PLAY_RUNNING : PLAY_STOPPED);
    }

    void randomAfterEnd()
    {
        Player p("/m/a,/m/b,/m/c,/m/d,/m/e");
        p.core.SetOptions(true, true);
        QVERIFY(p.core.PlaySelected(0));
        for (int round = 0; round < 4; ++round) {
            // No poll sees these clips under way, so each step must outlast the guard. The extra
            // 37 ms per round vary the seed: the clock reads 1005000, 1010037, 1015111 and
            // 1020222.
            p.clock.ms += 5000 + 37 * round;
            // The core is expected to seed with the clock's tick and take rand() modulo the list
            // size. The test does the same first, with the clock standing still until the poll. As
            // this uses up a number, the two agree only if the core seeds again for its own
            // choice.
            std::srand(unsigned(p.clock.ms));
            const int expected = std::rand() % 5;
            p.hosts.fake->ReachEnd();
            ClipInfo info;
            QVERIFY(p.core.Poll(info));
            QCOMPARE(p.core.CurrentFile(), p.core.PlayList()[size_t(expected)]);
            QVERIFY(p.hosts.fake->Playing());
        }
    }

    void failingEntrySkipped()
    {
        Player p("/m/a,/m/bad,/m/c");
        p.core.SetOptions(true, false);
        p.hosts.Control().FailOpen("/m/bad", "not an audio file");
        QVERIFY(p.core.PlaySelected(0));
        p.hosts.fake->ReachEnd();
        p.PollLater(0.0);
        // A single poll tries /m/bad and goes on to /m/c, so there is no silent gap until the next
        // poll.
        QCOMPARE(Opened(*p.hosts.fake), QString("/m/a,/m/bad,/m/c"));
        QCOMPARE(p.core.CurrentFile(), std::string("/m/c"));
        QCOMPARE(p.core.State(), PLAY_RUNNING);
        QVERIFY(p.hosts.fake->Playing());
        ClipInfo info;
        QCOMPARE(p.core.Status(info).left, std::string("Skipped bad: not an audio file"));
        // The next clean advance clears the note.
        p.hosts.fake->ReachEnd();
        p.PollLater(0.0);
        QCOMPARE(p.core.CurrentFile(), std::string("/m/a"));
        QCOMPARE(p.core.SkipNote(), std::string());
    }

    // A start asked for from outside the window (the media keys) passes over
    // entries that cannot be opened, as the advance after an end does, and
    // notes them by name and reason; one asked for at the window does not.
    // clang-format off
    void requestsThatSkip_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("current");  // played (then stopped) first; "" none
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("opened");   // after the request
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("note");
        QTest::newRow("next skips forward") << "next" << "/m/a,/m/x,/m/c" << "/m/a" << "/m/x" << "/m/x,/m/c"
                                            << int(PLAY_RUNNING) << "Skipped x: it holds no sound";
        QTest::newRow("previous skips backward") << "previous" << "/m/a,/m/x,/m/c" << "/m/c" << "/m/x"
                                                 << "/m/x,/m/a" << int(PLAY_RUNNING) << "Skipped x: it holds no sound";
        // With more than one entry passed over, the note gives the count and then the name and
        // reason of the last one. Here /m/x and /m/y fail, the order wraps, and /m/a plays.
        QTest::newRow("next wraps past two") << "next" << "/m/a,/m/x,/m/y" << "/m/a" << "/m/x,/m/y"
                                             << "/m/x,/m/y,/m/a" << int(PLAY_RUNNING)
                                             << "Skipped 2 files; y: it holds no sound";
        // Each entry is tried once and then the search ends, so a list with nothing playable
        // cannot keep it going round.
        QTest::newRow("next, none plays") << "next" << "/m/x,/m/y" << "" << "/m/x,/m/y" << "/m/x,/m/y"
                                          << int(PLAY_STOPPED) << "Skipped 2 files; y: it holds no sound";
        QTest::newRow("play goes on from a broken current") << "play" << "/m/a,/m/x,/m/c" << "/m/x" << "/m/x"
                                                            << "/m/x,/m/c" << int(PLAY_RUNNING)
                                                            << "Skipped x: it holds no sound";
        // A broken file from outside the list has no following entry, so nothing else is opened,
        // although /m/a could play.
        QTest::newRow("play, broken file not in the list") << "play" << "/m/a" << "/o/x" << "/o/x" << "/o/x"
                                                           << int(PLAY_STOPPED) << "Skipped x: it holds no sound";
        QTest::newRow("next asked at the window reports") << "next-report" << "/m/a,/m/x,/m/c" << "/m/a" << "/m/x"
                                                          << "/m/x" << int(PLAY_STOPPED) << "";
    }
    // clang-format on
    void requestsThatSkip()
    {
        QFETCH(QString, request);
        QFETCH(QString, list);
        QFETCH(QString, current);
        QFETCH(QString, failing);
        QFETCH(QString, opened);
        QFETCH(int, state);
        QFETCH(QString, note);
        Player p(list);
        RateFake& fake = p.hosts.Control();
        if (!current.isEmpty()) {
            // Played before the failures are set up, because in some rows the current file is
            // itself one that must fail later. Stopping it makes "play" open the file again
            // instead of resuming it.
            QVERIFY(p.core.OpenAndPlay(current.toStdString()));
            p.core.StopPlay();
        }
        // The control's own words name the whole path; the note does not.
        for (const std::string& bad : Split(failing))
            fake.FailOpen(bad, "Cannot play " + bad + ": it holds no sound");
        fake.ClearCalls();
        std::string reason;
        // The results of the skipping requests are not checked here, since in some rows nothing
        // can be played; the state, the note and the list of opens tell the outcome.
        if (request == "next")
            p.core.PlayNext(nullptr, OnFailure::Skip);
        else if (request == "previous")
            p.core.PlayPrevious(nullptr, OnFailure::Skip);
        else if (request == "play")
            p.core.StartPlaySkipping();
        else
            QVERIFY(!p.core.PlayNext(&reason));
        QCOMPARE(Opened(fake), opened);
        QCOMPARE(int(p.core.State()), state);
        QCOMPARE(QString::fromStdString(p.core.SkipNote()), note);
        QCOMPARE(fake.Playing(), state == PLAY_RUNNING);
        if (request == "next-report")
            QCOMPARE(reason, std::string("Cannot play /m/x: it holds no sound"));
    }

    void pathTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("/m/Song 1.mp3") << "/m/Song 1.mp3";
        QTest::newRow("UTF-8 kept") << QByteArray("/m/caf\xc3\xa9 \xe2\x99\xaa.ogg")
                                    << QString::fromUtf8("/m/caf\xc3\xa9 \xe2\x99\xaa.ogg");
        QTest::newRow("newline") << QByteArray("/m/two\nlines.mp3") << "/m/two\\nlines.mp3";
        QTest::newRow("tab and escape") << QByteArray("/m/a\tb\x1b.mp3") << "/m/a\\tb\\x1B.mp3";
        QTest::newRow("Latin-1 byte") << QByteArray("/m/caf\xe9.mp3") << "/m/caf\\xE9.mp3";
        // The name holds a backslash and an n, not a line break. Doubling the backslash keeps it
        // distinct from the newline row, where a break is shown as a single backslash and n.
        QTest::newRow("backslash doubled") << QByteArray("/m/a\\n.mp3") << "/m/a\\\\n.mp3";
        // Bytes that do not form valid UTF-8 are escaped one by one. C0 AF is an overlong form of
        // '/', ED A0 80 encodes a surrogate, and E2 99 lacks the third byte of its character.
        QTest::newRow("overlong slash") << QByteArray("/m/\xc0\xaf") << "/m/\\xC0\\xAF";
        QTest::newRow("surrogate") << QByteArray("/m/\xed\xa0\x80") << "/m/\\xED\\xA0\\x80";
        QTest::newRow("cut short at the end") << QByteArray("/m/x\xe2\x99") << "/m/x\\xE2\\x99";
    }
    // Every distinct path shows as a distinct single line of valid text.
    void pathTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const std::string text = DisplayPath(bytes.toStdString());
        QCOMPARE(QString::fromStdString(text), shown);
        QVERIFY(text.find('\n') == std::string::npos);
        // QString replaces invalid bytes when it decodes, so the text comes back unchanged only if
        // it was valid UTF-8.
        QCOMPARE(QString::fromUtf8(text.c_str()).toUtf8().toStdString(), text); // valid UTF-8
    }

    // media.xml holds every path: odd ones as a file URI, plain ones as
    // they are, and reads each back byte for byte.
    void storedPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QByteArray("/m/Song 1.mp3") << "/m/Song 1.mp3";
        QTest::newRow("UTF-8") << QByteArray("/m/caf\xc3\xa9.mp3") << QString::fromUtf8("/m/caf\xc3\xa9.mp3");
        QTest::newRow("Latin-1") << QByteArray("/m/caf\xe9 x.mp3") << "file:///m/caf%E9%20x.mp3";
        // The percent sign is escaped too, as %25; otherwise decoding could take it for the start
        // of an escape.
        QTest::newRow("newline") << QByteArray("/m/a\nb%.mp3") << "file:///m/a%0Ab%25.mp3";
        // An XML reader turns a raw carriage return into a line feed, so the path would come back
        // changed if it were stored as it is.
        QTest::newRow("carriage return") << QByteArray("/m/a\rb") << "file:///m/a%0Db";
        // A plain path that begins like a URI would be decoded on loading. It is therefore stored
        // as a URI itself, with its colon written as %3A.
        QTest::newRow("looks like a URI") << QByteArray("file:///m/x") << "file://file%3A///m/x";
    }
    void storedPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, stored);
        QCOMPARE(QString::fromStdString(PathToStore(path.toStdString())), stored);
        QCOMPARE(QByteArray::fromStdString(StoredPath(PathToStore(path.toStdString()))), path);
        QTemporaryDir dir;
        const std::string file = dir.filePath("media.xml").toStdString();
        MediaSettings s;
        // The second entry shows that an odd path does not disturb the ones after it.
        s.list = {path.toStdString(), "/m/after"};
        QVERIFY(SaveMediaSettings(file, s, XmlErrorsToStderr()));
        QCOMPARE(LoadMediaSettings(file, XmlErrorsToStderr()).list, s.list);
    }

    void skipTexts()
    {
        QCOMPARE(SkipText(1, "/m/dir/a b.mp3", "gone"), std::string("Skipped a b.mp3: gone"));
        QCOMPARE(SkipText(3, "/m/x\ny.mp3", "it holds no sound"),
                 std::string("Skipped 3 files; x\\ny.mp3: it holds no sound"));
        // This path contains ": " itself. Cutting at the first such mark would leave "b: it holds
        // no sound", so the path has to be given for the cut to fall in the right place.
        QCOMPARE(ReasonWithoutPath("Cannot play /m/a: b: it holds no sound", "/m/a: b"),
                 std::string("it holds no sound"));
        // A message that does not name the path is returned whole.
        QCOMPARE(ReasonWithoutPath("The sound engine is not available.", "/m/a"),
                 std::string("The sound engine is not available."));
    }

    void allEntriesFailStops()
    {
        Player p("/m/a,/m/b");
        p.core.SetOptions(true, false);
        RateFake& fake = p.hosts.Control();
        QVERIFY(p.core.PlaySelected(0));
        fake.FailOpen("/m/a", "gone");
        fake.FailOpen("/m/b", "gone too");
        fake.ReachEnd();
        p.PollLater(0.0);
        // After /m/a ends, /m/b and then /m/a are tried, one attempt for each entry in the list.
        // The core then gives up and stops.
        QCOMPARE(Opened(fake), QString("/m/a,/m/b,/m/a"));
        QCOMPARE(p.core.State(), PLAY_STOPPED);
        QVERIFY(!fake.Playing());
        QCOMPARE(p.core.SkipNote(), std::string("Skipped 2 files; a: gone"));
        // Stopped: the poll reads nothing more and opens nothing more.
        fake.ClearCalls();
        p.PollLater(0.0);
        QVERIFY(fake.Calls().empty());
        const PlayButtons b = p.core.Buttons();
        QVERIFY(b.start && !b.pause && !b.stop);
    }

    void mediaXmlRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("media.xml");
        {
            Player p("", file);
            p.core.LoadSettings(); // creates the file
            QVERIFY(QFile::exists(file));
            // SetVolume is refused without a host, so one is made before the changes.
            p.hosts.Control();
            // Every change reaches the file at once, without a close.
            p.core.AddFiles({"/m/a", "/m/b", "/m/c"});
            p.core.SetOptions(true, false);
            QVERIFY(p.core.SetVolume(40));
        }
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(file.toStdString()));
        // The default of -1 tells a missing key from a stored 0. Entries are numbered from 000, so
        // the third path is under media002 while media_num is 3.
        QCOMPARE(xml.ReadInt("MEDIA", "media_num", -1), 3);
        QCOMPARE(xml.ReadString("MEDIA", "media002", ""), std::string("/m/c"));
        QCOMPARE(xml.ReadInt("MEDIA", "repeat", -1), 1);
        QCOMPARE(xml.ReadInt("MEDIA", "random", -1), 0);
        QCOMPARE(xml.ReadInt("MEDIA", "volumn", -1), 40);

        // A second player with the same file: all it knows of the first one is what was written
        // there.
        Player q("", file);
        q.core.LoadSettings();
        QCOMPARE(Join(q.core.PlayList()), QString("/m/a,/m/b,/m/c"));
        QVERIFY(q.core.RepeatOn());
        QVERIFY(!q.core.RandomOn());
        QCOMPARE(q.core.Volume(), 40);
        // A shorter list leaves the old keys, which loading ignores.
        QVERIFY(q.core.RemoveSelected(0));
        // The count is now 2, so loading stops before media002, which may still hold the third
        // path of the longer list.
        QCOMPARE(LoadMediaSettings(file.toStdString(), XmlErrorsToStderr()).list,
                 (std::vector<std::string>{"/m/b", "/m/c"}));
    }

    // clang-format off
    void mediaXmlHandEdited_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("volumn");
        const QByteArray head = "<?xml version=\"1.0\" ?><xmlRoot><MEDIA>";
        // An empty entry is passed over and does not end the list: of the five counted keys, the
        // four with a path are loaded.
        QTest::newRow("media_num 5, media001 empty")
            << head + "<media_num>5</media_num><volumn>40</volumn><media000>/m/0</media000><media001></media001>"
                      "<media002>/m/2</media002><media003>/m/3</media003><media004>/m/4</media004></MEDIA></xmlRoot>"
            << "/m/0,/m/2,/m/3,/m/4" << 40;
        // The count is only an upper limit. Loading returns the one entry that exists and makes up
        // nothing for the keys that are absent.
        QTest::newRow("count above the entries")
            << head + "<media_num>2000000000</media_num><media000>/m/0</media000></MEDIA></xmlRoot>" << "/m/0" << 0;
        // A count below zero is taken as no entries, even though media000 holds a path.
        QTest::newRow("negative count") << head + "<media_num>-3</media_num><media000>/m/0</media000></MEDIA></xmlRoot>"
                                        << "" << 0;
        // A file that cannot be parsed gives the defaults, an empty list and volume 0, instead of
        // a failure the caller must handle.
        QTest::newRow("not xml") << QByteArray("media_num=3") << "" << 0;
    }
    // clang-format on
    void mediaXmlHandEdited()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, list);
        QFETCH(int, volumn);
        QTemporaryDir dir;
        const QString file = dir.filePath("media.xml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const MediaSettings stored = LoadMediaSettings(file.toStdString(), XmlErrorsToStderr());
        QCOMPARE(Join(stored.list), list);
        QCOMPARE(stored.volumn, volumn);
    }

    void unstorableEntryDoesNotCutTheList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("media.xml");
        MediaSettings stored;
        // XML 1.0 does not allow the character U+0001, even as a character reference. It stands in
        // the middle entry so that a list cut short there would show by the loss of /m/c.
        stored.list = {"/m/a", std::string("/m/b\x01"), "/m/c"};
        // Kept whole: a control byte is stored in its file URI form.
        QVERIFY(SaveMediaSettings(file.toStdString(), stored, XmlErrorsToStderr()));
        QCOMPARE(LoadMediaSettings(file.toStdString(), XmlErrorsToStderr()).list, stored.list);
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlayerCore)
#include "tst_player_core.moc"
