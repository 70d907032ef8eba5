// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The control the program gets through libkorvex_gst.so: GStreamer stays out
// of the process until the first open, a loaded module plays, and a module
// that cannot be used makes opens fail with the reason instead of a crash.
#include "core/Module.h"
#include "core/ProgramFolders.h"
#include "media/MediaLoader.h"
#include "tests/common/UnusableModule.h"
#include "tests/media/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include <dlfcn.h>

namespace {

bool Loaded(const std::string& library)
{
    // dlopen with NOLOAD only finds; the reference it returns is given back.
    void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

const std::string kModuleDir = KX_MODULE_DIR;
const std::string kModule = kModuleDir + "/" + kx::kMediaModuleFile;

} // namespace

class TestMediaLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadedOnFirstOpenAndPlays(); // first: it sees GStreamer arrive
    void unusableModule_data();
    void unusableModule();
    void defaultFolderIsTheExecutables();

private:
    QTemporaryDir dir;
    std::string clip;
};

void TestMediaLoader::initTestCase()
{
    QVERIFY(dir.isValid());
    clip = dir.path().toStdString() + "/tone.wav";
    QVERIFY(kxtest::WriteToneWav(clip, 0.5));
}

void TestMediaLoader::loadedOnFirstOpenAndPlays()
{
    QVERIFY2(!Loaded("libgstreamer-1.0.so.0"), "GStreamer is loaded before any sound");
    auto c = kx::NewMediaControlIn(kModuleDir);
    QVERIFY(c);
    // Options before the first open are kept for the control the module makes.
    c->SetAutoStart(true);
    QVERIFY(c->SetVolume(-2000));
    c->SetPlayCount(2);
    QCOMPARE(c->CurrentPosition(), 0.0);
    QCOMPARE(c->Duration(), 0.0);
    QVERIFY(!c->Run());
    QVERIFY(!c->LastError().empty());
    QVERIFY(c->Stop());
    // What the engine plays is asked by the desktop at any time: asking
    // never brings GStreamer in.
    std::vector<std::string> types;
    QVERIFY(!c->SupportedMimeTypes(types));
    QVERIFY2(!Loaded(kModule), "the module is loaded before the first open");

    QVERIFY2(c->SetFileName(clip), c->LastError().c_str());
    QVERIFY(Loaded(kModule));
    QVERIFY(Loaded("libgstreamer-1.0.so.0"));
    QCOMPARE(c->FileName(), clip);
    QVERIFY(std::abs(c->Duration() - 0.5) < 0.05);
    QVERIFY2(c->CurrentPosition() > 0, "auto-start given before the open was lost");

    // Two plays of 0.5 s, then the position goes back to 0.
    QElapsedTimer t;
    t.start();
    while (c->CurrentPosition() != 0.0 && t.elapsed() < 10000)
        QTest::qWait(10);
    QCOMPARE(c->CurrentPosition(), 0.0);
    QVERIFY2(t.elapsed() > 800, "the play count given before the open was lost");

    QVERIFY(c->SupportedMimeTypes(types));
    QVERIFY(std::find(types.begin(), types.end(), "audio/x-wav") != types.end());

    // A second control uses the module already loaded; one that has opened
    // nothing yet knows the engine's types all the same.
    auto again = kx::NewMediaControlIn(kModuleDir);
    std::vector<std::string> known;
    QVERIFY(again->SupportedMimeTypes(known));
    QCOMPARE(known, types);
    QVERIFY2(again->SetFileName(clip), again->LastError().c_str());
    QVERIFY(!again->SetFileName(dir.path().toStdString() + "/none.wav"));
    QVERIFY(again->LastError().find("none.wav") != std::string::npos);
}

void TestMediaLoader::unusableModule_data()
{
    kxtest::UnusableModuleRows(QString::fromLatin1(kx::kMediaModuleFile), kx::kMediaModuleEntry);
}

void TestMediaLoader::unusableModule()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString module = empty.filePath(kx::kMediaModuleFile);
    QVERIFY(kxtest::LayUnusableModule(content, module, QString::fromStdString(kModule), KX_NOT_A_PLAYER));
    const std::string folder = content == "no folder" ? std::string() : empty.path().toStdString();

    auto c = kx::NewMediaControlIn(folder);
    QVERIFY(c);
    c->SetAutoStart(true);
    QVERIFY(!c->SetFileName(clip));
    const std::string why = c->LastError();
    QVERIFY2(why.find(reason.toStdString()) != std::string::npos, why.c_str());
    if (content == "")
        QVERIFY2(why.find(empty.path().toStdString()) != std::string::npos, why.c_str());
    // Idle, and staying so: no call crashes, every open fails the same way.
    QCOMPARE(c->FileName(), std::string());
    QCOMPARE(c->CurrentPosition(), 0.0);
    QCOMPARE(c->Duration(), 0.0);
    QCOMPARE(c->Rate(), 1.0);
    QCOMPARE(c->Title(), std::string());
    QVERIFY(!c->Run());
    QVERIFY(!c->Pause());
    QVERIFY(!c->SetCurrentPosition(0.2));
    QVERIFY(c->Stop());
    QCOMPARE(c->LastError(), why);
    QVERIFY(!c->SetFileName(clip));
    QCOMPARE(c->LastError(), why);
    QVERIFY(!kx::NewMediaControlIn(folder)->SetFileName(clip));
}

// korvex finds the module beside itself; this test's folder holds none.
void TestMediaLoader::defaultFolderIsTheExecutables()
{
    QCOMPARE(QString::fromStdString(kx::ExecutableFolder()), QCoreApplication::applicationDirPath());
    const std::string beside = kx::ExecutableFolder() + "/" + kx::kMediaModuleFile;
    if (QFile::exists(QString::fromStdString(beside)))
        QSKIP("a module lies beside the test");
    auto c = kx::NewMediaControlIn(kx::RunningFolders().modules);
    QVERIFY(!c->SetFileName(clip));
    QVERIFY2(c->LastError().find(beside + " is missing") != std::string::npos, c->LastError().c_str());
}

int main(int argc, char** argv)
{
    // Tests play into a silent sink, in real time.
    setenv("KORVEX_AUDIO_SINK", "fake", 1);
    QCoreApplication app(argc, argv);
    TestMediaLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_loader.moc"
