// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One table of contract cases run against the fake control and against the
// GStreamer control (on files made here, into a silent sink in real time),
// then what only the real control can show: formats, tags, volume.
#include "media/ActiveMovie3.h"
#include "media/FakeMediaControl.h"
#include "tests/media/MediaFixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include <sys/stat.h>

using kx::IMediaControl;

namespace {

// The contract's timings are tied to this length: both rigs supply a clip this long, and several
// tests use plain positions such as 0.5 and 0.25 that must lie inside it. Changing it means going
// over those numbers too.
const double kClip = 1.0; // seconds of the contract's clip

// What a finished play looked like: how long it took (in the rig's time) and
// how often the position jumped back to the start on the way.
struct PlayRecord {
    // Counted from the call to PlayToEnd, not from the start of the clip, and kept up to date at
    // each step, so it is also filled in when the limit runs out.
    double seconds = 0;
    // One less than the number of plays: the last return to 0 ends the record and is not counted
    // here.
    int restarts = 0;
    bool ended = false;
};

// Drives one kind of control through the contract: makes it, names its files,
// and lets time pass.
class Rig {
public:
    virtual ~Rig() = default;
    virtual std::unique_ptr<IMediaControl> Make() = 0;
    virtual std::string Clip() = 0;
    // "missing", "text", "image", "folder", "pipe", "video"; "" to skip.
    virtual std::string Unplayable(const std::string& kind) = 0;
    // The control is passed because the fake's time belongs to each control. It must be one that
    // this rig's Make returned.
    virtual void Elapse(IMediaControl& c, double seconds) = 0;
    // Seconds on the rig's clock.
    virtual double Now() = 0;
    // Plays on until the position reads 0, for at most `limit` seconds.
    PlayRecord PlayToEnd(IMediaControl& c, double limit)
    {
        PlayRecord r;
        // Starting from the present position lets the first step be judged properly when the clip
        // is already under way, as after a seek.
        double last = c.CurrentPosition();
        // Also the resolution of the result: on the fake's clock the end is noticed up to one
        // step, 0.01 s, late.
        const double step = 0.01, start = Now();
        while (Now() - start < limit) {
            Elapse(c, step);
            r.seconds = Now() - start;
            double pos = c.CurrentPosition();
            // An exact comparison works because the contract has a playing clip read above 0 from
            // its first instant, so 0 can only mean that it is over. This check comes before the
            // restart check, or the final drop from about 1 to 0 would count as one more
            // repetition.
            if (pos == 0.0) {
                r.ended = true;
                return r;
            }
            // Only a drop of more than half a clip is a repetition: from 0.99 to 0.01 counts,
            // while a reading that slips back a few milliseconds does not.
            if (pos < last - kClip / 2)
                ++r.restarts;
            last = pos;
        }
        // The limit ran out. `ended` is still false, which is how callers tell this from a
        // finished play.
        return r;
    }
};

// Time stands still here except inside Elapse, so the contract runs without real waiting and its
// timings do not depend on the machine's load.
class FakeRig : public Rig {
public:
    std::unique_ptr<IMediaControl> Make() override
    {
        auto f = std::make_unique<kx::FakeMediaControl>();
        f->AddClip(Clip(), {kClip, "", "", "", ""});
        // The kinds must match the rows of openFails_data: a kind added there but not here would
        // not be set up to fail in the fake.
        for (const char* k : {"missing", "text", "image", "folder", "pipe", "video"})
            f->FailOpen(Unplayable(k), std::string("cannot play ") + k);
        return f;
    }
    std::string Clip() override { return "/clips/tone.wav"; }
    std::string Unplayable(const std::string& kind) override { return "/clips/" + kind; }
    void Elapse(IMediaControl& c, double seconds) override
    {
        // The cast is unchecked, so handing in any other kind of control is undefined behaviour.
        static_cast<kx::FakeMediaControl&>(c).Advance(seconds);
        // Moves the rig's clock by the same amount as the control, which keeps the times PlayToEnd
        // measures in step with the positions it reads.
        now += seconds;
    }
    double Now() override { return now; }
    // Runs on across all the controls this rig makes and is not reset, so only differences between
    // two readings mean anything.
    double now = 0;
};

class GstRig : public Rig {
public:
    GstRig()
    {
        clock.start();
        // Must come before the files are written: Clip() and the paths below are built from it.
        dir = dir0.path().toStdString();
        kxtest::WriteToneWav(Clip(), kClip);
        kxtest::WriteText(dir + "/notes.txt", std::string(4000, 'x') + "\nnot a sound at all\n");
        kxtest::WritePng(dir + "/picture.png");
        // A folder whose name ends like a sound file's, so the name alone does not give it away.
        mkdir((dir + "/folder.mp3").c_str(), 0700);
        // Nothing writes to this pipe, so a plain blocking open for reading would wait for ever.
        // The time limit in openFails is there to notice that.
        mkfifo((dir + "/pipe.mp3").c_str(), 0600);
        std::string why;
        // The reason is not passed on. Without an encoder Unplayable("video") returns an empty
        // path and openFails skips that row.
        hasVideo = kxtest::WriteSilentVideo(dir + "/silent.ogv", why);
    }
    std::unique_ptr<IMediaControl> Make() override { return std::make_unique<kx::CActiveMovie3>(); }
    std::string Clip() override { return dir + "/tone.wav"; }
    std::string Unplayable(const std::string& kind) override
    {
        if (kind == "missing")
            return dir + "/nothing-here.mp3";
        if (kind == "text")
            return dir + "/notes.txt";
        if (kind == "image")
            return dir + "/picture.png";
        if (kind == "folder")
            return dir + "/folder.mp3";
        if (kind == "pipe")
            return dir + "/pipe.mp3";
        if (kind == "video")
            return hasVideo ? dir + "/silent.ogv" : "";
        return "";
    }
    // Real time passes for every control alike, so the argument is not needed. qWait keeps the
    // event loop running meanwhile, and parts of a millisecond are cut off.
    void Elapse(IMediaControl&, double seconds) override { QTest::qWait(int(seconds * 1000)); }
    // Runs on between calls to Elapse as well, so the time spent reading positions is part of what
    // PlayToEnd measures.
    double Now() override { return clock.nsecsElapsed() / 1e9; }

    // Deletes the folder and its files when the rig goes, so the rig has to outlive the tests that
    // open them.
    QTemporaryDir dir0;
    QElapsedTimer clock;
    std::string dir;
    bool hasVideo = false;
};

// Real time is coarse: the GStreamer rig gets a tolerance the fake does not need.
class ContractTest : public QObject {
    Q_OBJECT
public:
    // `tolerance` is in seconds and widens the bounds that depend on the clock; checks on a paused
    // clip leave it out.
    ContractTest(Rig& rig, double tolerance) : rig(rig), tol(tolerance) {}

private slots:
    void idleBeforeAnyFile()
    {
        auto c = rig.Make();
        QCOMPARE(c->CurrentPosition(), 0.0);
        QCOMPARE(c->FileName(), std::string());
        QCOMPARE(c->Duration(), 0.0);
        QCOMPARE(c->Author() + c->Title() + c->Copyright() + c->Rating(), std::string());
        QVERIFY(!c->Run());
        QVERIFY(!c->LastError().empty());
        QVERIFY(!c->Pause());
        QVERIFY(!c->SetCurrentPosition(0.5));
        // Unlike Run, Pause and seeking, Stop succeeds with nothing open.
        QVERIFY(c->Stop());
        QCOMPARE(c->CurrentPosition(), 0.0);
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"missing", "text", "image", "folder", "pipe", "video"})
            QTest::newRow(k) << k;
    }
    // A failed open also drops the clip that was playing.
    void openFails()
    {
        QFETCH(QString, kind);
        std::string path = rig.Unplayable(kind.toStdString());
        if (path.empty())
            QSKIP("no such file can be made here");
        auto c = rig.Make();
        c->SetAutoStart(true);
        QVERIFY(c->SetFileName(rig.Clip()));
        QVERIFY(c->CurrentPosition() > 0);
        // Wall-clock time rather than the rig's: the fake's clock would not move during a call
        // that hangs.
        QElapsedTimer t;
        t.start();
        QVERIFY(!c->SetFileName(path));
        QVERIFY2(t.elapsed() < 8000, "a failing open must not hang");
        QVERIFY(!c->LastError().empty());
        // After the failure the control must read as it did before any file, with nothing left of
        // the clip that was playing.
        QCOMPARE(c->FileName(), std::string());
        QCOMPARE(c->CurrentPosition(), 0.0);
        QCOMPARE(c->Duration(), 0.0);
        QVERIFY(!c->Run());
        // And the control still opens a good file afterwards.
        QVERIFY(c->SetFileName(rig.Clip()));
        // No Run was needed, so the auto-start option has survived the failed open.
        QVERIFY(c->CurrentPosition() > 0);
    }

    void openWithoutAutoStartWaits()
    {
        auto c = rig.Make();
        QVERIFY(c->SetFileName(rig.Clip()));
        QCOMPARE(c->FileName(), rig.Clip());
        QVERIFY(std::abs(c->Duration() - kClip) < 0.05);
        rig.Elapse(*c, 0.2);
        QCOMPARE(c->CurrentPosition(), 0.0);
        QVERIFY(c->Run());
        QVERIFY(c->CurrentPosition() > 0);
    }

    // Playing, pausing, resuming and stopping, read through the position alone.
    void runPauseStop()
    {
        auto c = rig.Make();
        c->SetAutoStart(true);
        QVERIFY(c->SetFileName(rig.Clip()));
        QVERIFY2(c->CurrentPosition() > 0, "playing reads non-zero from the first instant");
        rig.Elapse(*c, 0.2);
        double played = c->CurrentPosition();
        // After 0.2 s of play the fake must read between 0.1 and 0.21, the real control between
        // 0.02 and 0.29. The room below allows for a slow start.
        QVERIFY(played > 0.1 - tol && played < 0.21 + tol);
        QVERIFY(c->Pause());
        // Read again after the pause, since in real time the clip may have moved on since `played`
        // was taken.
        double held = c->CurrentPosition();
        QVERIFY(held > 0);
        rig.Elapse(*c, 0.3);
        QVERIFY(std::abs(c->CurrentPosition() - held) < 0.02);
        QVERIFY(c->Run());
        rig.Elapse(*c, 0.2);
        // Play goes on from the held point: with `held` near 0.2 the fake must pass 0.3, which a
        // clip begun again would not reach in 0.2 s.
        QVERIFY(c->CurrentPosition() > held + 0.1 - tol);
        QVERIFY(c->Stop());
        QCOMPARE(c->CurrentPosition(), 0.0);
        rig.Elapse(*c, 0.1);
        QCOMPARE(c->CurrentPosition(), 0.0);
        QCOMPARE(c->FileName(), rig.Clip());
        // Run after Stop starts over.
        QVERIFY(c->Run());
        QVERIFY(c->CurrentPosition() > 0);
        // Going on from where Stop came would read about 0.4, well above the 0.18 allowed to the
        // real control.
        QVERIFY(c->CurrentPosition() < 0.1 + tol);
        QVERIFY(c->Pause());
        QVERIFY(c->Stop());
        QCOMPARE(c->CurrentPosition(), 0.0);
    }

    void playCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rewind");
        QTest::addColumn<int>("plays");
        QTest::newRow("once") << 1 << true << 1;
        QTest::newRow("below one counts as one") << 0 << true << 1;
        QTest::newRow("twice") << 2 << true << 2;
        QTest::newRow("three times") << 3 << true << 3;
        QTest::newRow("twice without rewind") << 2 << false << 2;
    }
    // The clip plays n times in a row; after the last the position reads 0
    // and stays there, and Run plays it again.
    void playCount()
    {
        QFETCH(int, count);
        QFETCH(bool, rewind);
        QFETCH(int, plays);
        auto c = rig.Make();
        c->SetAutoStart(true);
        c->SetAutoRewind(rewind);
        // The options are set before the file because auto-start begins playing within
        // SetFileName.
        c->SetPlayCount(count);
        QVERIFY2(c->SetFileName(rig.Clip()), c->LastError().c_str());
        // Three seconds of slack let a late end show up as a wrong time below instead of as no end
        // at all.
        PlayRecord r = rig.PlayToEnd(*c, plays * kClip + 3);
        QVERIFY2(r.ended, "the position must come back to 0 after the last repetition");
        QCOMPARE(r.restarts, plays - 1);
        QVERIFY2(r.seconds > plays * kClip - 0.05, qPrintable(QString::number(r.seconds)));
        // For two plays the fake must finish between 1.95 and 2.05 s, the real control between
        // 1.95 and 2.29 s.
        QVERIFY2(r.seconds < plays * kClip + 0.05 + 3 * tol, qPrintable(QString::number(r.seconds)));
        rig.Elapse(*c, 0.1);
        QCOMPARE(c->CurrentPosition(), 0.0);
        QCOMPARE(c->FileName(), rig.Clip());
        QVERIFY2(std::abs(c->Duration() - kClip) < 0.05,
                 qPrintable("repetitions leave the length as it was, not " + QString::number(c->Duration())));
        QVERIFY(c->Run());
        QVERIFY(c->CurrentPosition() > 0);
        // The play count is not used up: one Run brings the full number of repetitions again.
        r = rig.PlayToEnd(*c, plays * kClip + 3);
        QVERIFY(r.ended);
        QCOMPARE(r.restarts, plays - 1);
    }

    void seekWhilePlayingAndPaused()
    {
        auto c = rig.Make();
        c->SetAutoStart(true);
        QVERIFY(c->SetFileName(rig.Clip()));
        QVERIFY(c->SetCurrentPosition(0.5));
        QVERIFY(std::abs(c->CurrentPosition() - 0.5) < 0.02 + tol);
        QVERIFY(c->Pause());
        QVERIFY(c->SetCurrentPosition(0.25));
        QVERIFY(std::abs(c->CurrentPosition() - 0.25) < 0.02);
        // Past the end is the end, not an error.
        QVERIFY(c->Run());
        QVERIFY(c->SetCurrentPosition(kClip * 10));
        PlayRecord r = rig.PlayToEnd(*c, 2);
        QVERIFY(r.ended);
        // Far less than a whole clip, so the seek to 10 s was held to the end and did not start
        // the clip over.
        QVERIFY(r.seconds < 0.3 + tol);
    }

    // A clip replaced near its end: the old clip's end must not end the new.
    void replacedClipKeepsPlaying()
    {
        auto c = rig.Make();
        c->SetAutoStart(true);
        QVERIFY(c->SetFileName(rig.Clip()));
        QVERIFY(c->SetCurrentPosition(kClip - 0.02));
        // 0.98 s plus 0.05 s goes past the end at 1 s, so the replacement comes just around the
        // old clip's end.
        rig.Elapse(*c, 0.05);
        QVERIFY(c->SetFileName(rig.Clip()));
        rig.Elapse(*c, 0.3);
        // A new clip cut short by the old one's end would read 0 here.
        QVERIFY(c->CurrentPosition() > 0.2 - tol);
        // Likewise a Stop and Run around the end.
        QVERIFY(c->SetCurrentPosition(kClip - 0.02));
        rig.Elapse(*c, 0.05);
        QVERIFY(c->Stop());
        QVERIFY(c->Run());
        rig.Elapse(*c, 0.3);
        QVERIFY(c->CurrentPosition() > 0.2 - tol);
    }

    void volumeAcceptsTheProgramsRange()
    {
        auto c = rig.Make();
        c->SetAutoStart(true);
        for (int v : {0, -800, -2000, -10000, 300})
            QVERIFY(c->SetVolume(v));
        QVERIFY(c->SetFileName(rig.Clip()));
        QVERIFY(c->SetVolume(-800));
        QVERIFY(c->CurrentPosition() > 0);
    }

private:
    Rig& rig;
    double tol;
};

// What only the GStreamer control shows.
class GstTest : public QObject {
    Q_OBJECT
public:
    explicit GstTest(GstRig& rig) : rig(rig) {}

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* f : {"wav", "mp3", "ogg", "flac", "opus", "mid"})
            QTest::newRow(f) << f;
    }
    // Every format opens, knows its length, plays in real time and ends at 0.
    void formats()
    {
        QFETCH(QString, format);
        std::string path = Make(format.toStdString(), {});
        if (path.empty())
            QSKIP(why.c_str());
        auto c = std::make_unique<kx::CActiveMovie3>();
        c->SetAutoStart(true);
        QVERIFY2(c->SetFileName(path), c->LastError().c_str());
        // Wider than the contract's 0.05 s because lossy formats such as MP3 store whole frames,
        // so the encoded length need not be exactly that of the WAV.
        QVERIFY2(std::abs(c->Duration() - kClip) < 0.15, qPrintable(QString::number(c->Duration())));
        QVERIFY(c->CurrentPosition() > 0);
        QCOMPARE(c->Rate(), 1.0);
        PlayRecord r = rig.PlayToEnd(*c, kClip + 5);
        QVERIFY(r.ended);
        QVERIFY2(r.seconds > kClip - 0.3, qPrintable(QString::number(r.seconds)));
    }

    void tags_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* f : {"wav", "mp3", "ogg", "flac"})
            QTest::newRow(f) << f;
    }
    void tags()
    {
        QFETCH(QString, format);
        const kxtest::ClipTags want{"Ann Artist", "Morning Tune", "(C) 2026 Korvex tests"};
        // Both files are made first, so that one control can open them in turn and show whether
        // texts linger.
        std::string tagged = Make(format.toStdString(), want), plain = Make(format.toStdString(), {});
        if (tagged.empty() || plain.empty())
            QSKIP(why.c_str());
        auto c = std::make_unique<kx::CActiveMovie3>();
        QVERIFY2(c->SetFileName(tagged), c->LastError().c_str());
        QCOMPARE(c->Author(), want.artist);
        QCOMPARE(c->Title(), want.title);
        QCOMPARE(c->Copyright(), want.copyright);
        // ClipTags has no field for a rating, so none was written.
        QCOMPARE(c->Rating(), std::string());
        // An untagged clip reads empty, not the last clip's texts.
        QVERIFY(c->SetFileName(plain));
        QCOMPARE(c->Author() + c->Title() + c->Copyright() + c->Rating(), std::string());
    }

    void volumeMapping_data()
    {
        QTest::addColumn<int>("hundredthsDb");
        QTest::addColumn<double>("gain");
        // The gain is 10^(v/2000), held to 1 above 0: -800 gives 10^-0.4 = 0.398107 and -2000
        // gives 10^-1 = 0.1.
        QTest::newRow("full") << 0 << 1.0;
        QTest::newRow("above full") << 500 << 1.0;
        QTest::newRow("-8 dB") << -800 << 0.398107;
        QTest::newRow("-20 dB") << -2000 << 0.1;
        QTest::newRow("-100 dB") << -10000 << 0.00001;
    }
    // A gain on the stream, put before or after the file is open.
    void volumeMapping()
    {
        QFETCH(int, hundredthsDb);
        QFETCH(double, gain);
        // The allowed error is a share of the gain. A fixed one of 1e-4 would accept silence for
        // the -100 dB row, whose gain is 0.00001.
        QVERIFY(std::abs(kx::CActiveMovie3::GainForVolume(hundredthsDb) - gain) < gain * 1e-4);
        kx::CActiveMovie3 before;
        before.SetVolume(hundredthsDb);
        QVERIFY(before.SetFileName(rig.Clip()));
        QVERIFY(std::abs(before.StreamGain() - gain) < gain * 1e-4);
        kx::CActiveMovie3 after;
        QVERIFY(after.SetFileName(rig.Clip()));
        // Confirms that a fresh control opens at full gain, so the change checked next comes from
        // SetVolume.
        QCOMPARE(after.StreamGain(), 1.0);
        after.SetVolume(hundredthsDb);
        QVERIFY(std::abs(after.StreamGain() - gain) < gain * 1e-4);
    }

    void startLatencyIsMeasured()
    {
        kx::CActiveMovie3 c;
        QVERIFY(c.SetFileName(rig.Clip()));
        QCOMPARE(c.StartLatencyUs(), int64_t(-1)); // prerolled, not asked to play
        QVERIFY(c.Run());
        // Polled, because the measurement may arrive after Run has returned.
        QTRY_VERIFY(c.StartLatencyUs() > 0);
    }

    void driver_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Also sets how long driver() waits before it gives up: two plays allow 2 + 15 s.
        QTest::addColumn<double>("atLeast"); // seconds of playing
        QTest::addColumn<QString>("out");    // first line of standard output
        QTest::addColumn<QString>("err");    // part of standard error
        const QString clip = QString::fromStdString(rig.Clip());
        const QString missing = QString::fromStdString(rig.Unplayable("missing"));
        QTest::newRow("plays once") << QStringList{clip} << 0 << kClip << "1.000" << "";
        // The duration printed is that of the clip, not of the two plays together.
        QTest::newRow("plays twice") << QStringList{"--count", "2", clip} << 0 << 2 * kClip << "1.000" << "";
        QTest::newRow("latency") << QStringList{"--latency", "--prepared", clip} << 0 << kClip << "1.000" << "";
        QTest::newRow("missing file") << QStringList{missing} << 1 << 0.0 << "" << missing;
        QTest::newRow("text file") << QStringList{QString::fromStdString(rig.Unplayable("text"))} << 1 << 0.0 << ""
                                   << "notes.txt";
        // Exit code 64 stands for wrong arguments, 1 for a file that cannot be played.
        QTest::newRow("bad count") << QStringList{"--count", "x", clip} << 64 << 0.0 << "" << "usage";
        QTest::newRow("no file") << QStringList{} << 64 << 0.0 << "" << "usage";
    }
    // The command-line driver: plays to the end, prints the duration; fails
    // with the player's reason.
    void driver()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(double, atLeast);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        QElapsedTimer t;
        t.start();
        // The child inherits the environment, and with it the silent sink chosen in main().
        p.start(KX_PLAY, args);
        QVERIFY(p.waitForStarted());
        if (!p.waitForFinished(int(atLeast * 1000) + 15000)) {
            // QFAIL returns from the test, so the process is ended and waited for first.
            p.kill();
            p.waitForFinished();
            QFAIL("korvex-play did not finish");
        }
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == exitCode, qPrintable(stdErr));
        QVERIFY(t.elapsed() >= atLeast * 1000 - 50);
        QCOMPARE(stdOut.section('\n', 0, 0), out);
        // An empty `err` is contained in any text, so rows that expect success check nothing here.
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        if (args.contains("--latency")) {
            const QString line = stdOut.section('\n', 1, 1);
            QVERIFY2(line.startsWith("latency_ms ") && line.mid(11).toDouble() > 0, qPrintable(stdOut));
        }
    }

private:
    // A clip of the format, or "" with the reason when it cannot be made here.
    std::string Make(const std::string& format, const kxtest::ClipTags& tags)
    {
        // A new number for every call keeps tags() from writing its plain clip over the tagged one
        // of the same format.
        const std::string base = rig.dir + "/clip" + std::to_string(++made);
        if (format == "mid") {
            // A MIDI file holds notes, not sound, so playing it takes a sound font; either of
            // these two will do.
            if (!QFile::exists("/usr/share/sounds/sf2/default-GM.sf2") &&
                !QFile::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) {
                why = "no General MIDI sound font";
                return "";
            }
            kxtest::WriteMidi(base + ".mid", kClip);
            return base + ".mid";
        }
        // For the other formats the WAV stays untagged and the tags go to Encode, so what is read
        // back was written by the encoder.
        kxtest::WriteToneWav(base + ".wav", kClip, format == "wav" ? tags : kxtest::ClipTags{});
        if (format == "wav")
            return base + ".wav";
        if (!kxtest::Encode(base + ".wav", base + "." + format, format, tags, why))
            return "";
        return base + "." + format;
    }
    // Set when Make returns "" and not cleared afterwards, so it is worth reading only right after
    // such a failure.
    std::string why;

    GstRig& rig;
    int made = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Tests play into a silent sink, in real time.
    setenv("KORVEX_AUDIO_SINK", "fake", 1);
    QCoreApplication app(argc, argv);
    // qExec returns the number of failures. Combining them with |= keeps the result non-zero if
    // any run failed, but it is no total: 2 and 2 give 2.
    int failed = 0;
    FakeRig fake;
    ContractTest fakeContract(fake, 0.0);
    failed |= QTest::qExec(&fakeContract, argc, argv);
    // Declared before the two tests that hold a reference to it, so it is destroyed after them;
    // both use the files it made once.
    GstRig gst;
    ContractTest gstContract(gst, 0.08);
    failed |= QTest::qExec(&gstContract, argc, argv);
    GstTest gstOnly(gst);
    failed |= QTest::qExec(&gstOnly, argc, argv);
    return failed;
}

#include "tst_media_contract.moc"
