// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What only the GStreamer control can show: the elements of earlier clips
// are freed, a clip that has ended can be played again, and a file whose
// decoder is missing gets a reason that says what is wrong with it.
#include "media/ActiveMovie3.h"
#include "tests/media/MediaFixtures.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

using namespace kx;

namespace {

// The elements a control makes, one tally per open, each counted down by a
// weak reference when it is finalised.
struct ElementTally {
    std::mutex m;
    std::vector<int> alive; // per open: elements made then and not freed yet
    std::set<void*> seen;
    int open = -1;

    static void Freed(gpointer data, GObject*)
    {
        std::unique_ptr<std::pair<ElementTally*, int>> slot(static_cast<std::pair<ElementTally*, int>*>(data));
        std::lock_guard<std::mutex> lock(slot->first->m);
        --slot->first->alive[size_t(slot->second)];
    }
    void Made(void* element)
    {
        std::lock_guard<std::mutex> lock(m);
        // The control's own sink joins every new chain: it counts once.
        if (open < 0 || !seen.insert(element).second)
            return;
        ++alive[size_t(open)];
        g_object_weak_ref(G_OBJECT(element), &ElementTally::Freed, new std::pair<ElementTally*, int>(this, open));
    }
    void NextOpen()
    {
        std::lock_guard<std::mutex> lock(m);
        alive.push_back(0);
        open = int(alive.size()) - 1;
    }
    // Elements still alive that the opens from..to-1 made.
    int AliveIn(int from, int to)
    {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (int i = from; i < to && i < int(alive.size()); ++i)
            n += alive[size_t(i)];
        return n;
    }
};

} // namespace

class TestMediaGst : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::string File(const char* name) const { return dir.filePath(name).toStdString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(kxtest::WriteToneWav(File("tone.wav"), 1.0));
    }

    // Each open builds a new decoding chain; the ones before it must go, or
    // memory grows with every file played (by megabytes for MIDI).
    void earlierClipsAreFreed()
    {
        ElementTally tally;
        auto c = std::make_unique<CActiveMovie3>();
        c->WatchElements([&tally](void* e) { tally.Made(e); });
        c->SetAutoStart(true);
        constexpr int kOpens = 12;
        for (int i = 0; i < kOpens; ++i) {
            tally.NextOpen();
            QVERIFY2(c->SetFileName(File("tone.wav")), c->LastError().c_str());
            QTest::qWait(20); // tags, state changes and the stream's start reach the bus
        }
        QVERIFY(tally.AliveIn(0, 1) > 0);
        // What the first open made may serve every later file (the sink's
        // chain); the last open's chain plays now. Nothing made in between
        // may still be alive.
        QTRY_VERIFY2_WITH_TIMEOUT(
            tally.AliveIn(1, kOpens - 1) == 0,
            qPrintable(QString("%1 elements of earlier clips alive").arg(tally.AliveIn(1, kOpens - 1))), 5000);
        c.reset();
        QTRY_COMPARE_WITH_TIMEOUT(tally.AliveIn(0, kOpens), 0, 5000);
    }

    // After the natural end the clip reads idle, keeps its file, and Run
    // plays it again from the start, as many times as asked.
    void endedClipPlaysAgain()
    {
        CActiveMovie3 c;
        c.SetAutoStart(true);
        c.SetAutoRewind(true);
        QVERIFY2(c.SetFileName(File("tone.wav")), c.LastError().c_str());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(c.CurrentPosition() > 0.0);
            QTRY_COMPARE_WITH_TIMEOUT(c.CurrentPosition(), 0.0, 10000);
            QCOMPARE(c.FileName(), File("tone.wav"));
            QVERIFY(c.LastError().empty());
            QVERIFY(c.Run());
            QVERIFY(c.CurrentPosition() > 0.0);
            QTRY_VERIFY_WITH_TIMEOUT(c.CurrentPosition() > 0.05, 5000);
        }
    }

    // main() takes the Theora and Vorbis decoders out of GStreamer's choice.
    // clang-format off
    void missingDecoder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("video without sound") << "silent.ogv" << "it holds no sound";
        QTest::newRow("sound without its decoder") << "tone.ogg"
                                                   << "no decoder for its sound (audio/x-vorbis) is installed";
    }
    // clang-format on
    void missingDecoder()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const std::string path = File(file.toUtf8().constData());
        std::string why;
        const bool made = file.endsWith(".ogv") ? kxtest::WriteSilentVideo(path, why)
                                                : kxtest::Encode(File("tone.wav"), path, "ogg", {}, why);
        if (!made)
            QSKIP(why.c_str());
        CActiveMovie3 c;
        QVERIFY(!c.SetFileName(path));
        QCOMPARE(QString::fromStdString(c.LastError()), QString::fromStdString("Cannot play " + path + ": ") + reason);
    }
};

int main(int argc, char** argv)
{
    // Silent, in real time; read when GStreamer starts, at the first open.
    qputenv("KORVEX_AUDIO_SINK", "fake");
    qputenv("GST_PLUGIN_FEATURE_RANK", "theoradec:NONE,vorbisdec:NONE");
    QCoreApplication app(argc, argv);
    TestMediaGst test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_gst.moc"
