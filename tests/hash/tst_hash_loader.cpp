// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine korvex gets through libTqArith.so: the library stays out of the
// process until the first engine is asked for, a loaded one hashes, and one
// that cannot be used gives a reason naming the file instead of a crash.
#include "hash/HashEngineLoader.h"
#include "core/ProgramFolders.h"
#include "tests/common/UnusableModule.h"
#include "tests/tqarith/Bounded.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <thread>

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
const std::string kModule = kModuleDir + "/" + kx::kHashModuleFile;

bool WaitEnded(const tqarith::IHashEngine& e)
{
    QElapsedTimer t;
    t.start();
    while (e.State() != tqarith::IHashEngine::StateEnded && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return e.State() == tqarith::IHashEngine::StateEnded;
}

// Fills the record as the page does; the algorithm must exist.
ARITH_PARAM* Prepare(tqarith::IHashEngine& e, const char* algo, int type)
{
    ARITH_PARAM* p = e.GetParam();
    if (!p || e.InitParam(p) != 0 || !e.GetNameTable(algo))
        return nullptr;
    p->type = type;
    p->arithId = e.GetNameTable(algo)->id;
    return p;
}

} // namespace

class TestHashLoader : public QObject {
    Q_OBJECT

private slots:
    void loadedOnFirstUseAndHashes(); // first: it sees the library arrive
    void runsEndAsTheEngineSays();
    void unusableModule_data();
    void unusableModule();
    void defaultFolderIsTheExecutables();
};

void TestHashLoader::loadedOnFirstUseAndHashes()
{
    QVERIFY2(!Loaded(kModule), "libTqArith.so is loaded before any engine is asked for");
    std::string why = "left from before";
    auto e = kx::NewHashEngineIn(kModuleDir, why);
    QVERIFY2(e, why.c_str());
    QCOMPARE(why, std::string());
    QVERIFY(Loaded(kModule));

    // The list the page shows, and the look-up it makes.
    QStringList names;
    for (const HASH_TABLE* row = e->NameTable(); row->name; ++row)
        names << QString::fromUtf8(row->name);
    QCOMPARE(names.size(), 15);
    QCOMPARE(names.first(), QStringLiteral("sha1"));
    QCOMPARE(names.last(), QStringLiteral("crc32"));
    QVERIFY(e->GetNameTable("md5"));
    QCOMPARE(e->GetNameTable("md5")->id, 10);
    QVERIFY(!e->GetNameTable("md6"));
    QVERIFY(!e->GetNameTable(""));
    QVERIFY(!e->GetNameTable(nullptr));

    QCOMPARE(e->State(), int(tqarith::IHashEngine::StateIdle));
    ARITH_PARAM* p = Prepare(*e, "md5", 1);
    QVERIFY(p);
    const std::string text = "abc";
    p->text = text.data();
    p->textLength = int(text.size());
    QVERIFY(e->StartArithThread());
    QVERIFY(WaitEnded(*e));
    QVERIFY(e->ResultValid());
    QCOMPARE(e->Result(), std::string("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(e->GetProgress(), std::string());

    // One library per process: a second engine comes from the same entry
    // and keeps a record of its own.
    std::string again;
    const tqarith::NewHashEngineFn entry = kx::LoadHashModule(kModuleDir, again);
    QVERIFY2(entry, again.c_str());
    QVERIFY(entry == kx::LoadHashModule(kModuleDir, why));
    auto other = kx::NewHashEngineIn(kModuleDir, why);
    QVERIFY2(other, why.c_str());
    QVERIFY(other->GetParam() != e->GetParam());
    QCOMPARE(other->State(), int(tqarith::IHashEngine::StateIdle));
    QVERIFY(e->ResultValid());
}

// What a run reports reaches the caller through the interface: a failure's
// reason, a run under way refusing another, a stop.
void TestHashLoader::runsEndAsTheEngineSays()
{
    std::string why;
    auto e = kx::NewHashEngineIn(kModuleDir, why);
    QVERIFY2(e, why.c_str());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/none.bin";
    ARITH_PARAM* p = Prepare(*e, "sha1", 0);
    QVERIFY(p);
    p->fileName = missing.c_str();
    QVERIFY(e->StartArithThread());
    QVERIFY(WaitEnded(*e));
    QVERIFY(!e->ResultValid());
    QCOMPARE(e->Result(), std::string());
    QCOMPARE(e->GetProgress(), "Cannot read " + missing + ": No such file or directory");
    e->ClearProgress();
    QCOMPARE(e->GetProgress(), std::string());

    // /dev/zero never ends: only a stop does.
    p = Prepare(*e, "md2", 0);
    QVERIFY(p);
    p->fileName = "/dev/zero";
    QVERIFY(e->StartArithThread());
    QCOMPARE(e->State(), int(tqarith::IHashEngine::StateRunning));
    QVERIFY(!e->StartArithThread());
    QCOMPARE(e->InitParam(e->GetParam()), -1);
    QVERIFY(e->StopArith(tqarith::IHashEngine::kStopWaitMs));
    QCOMPARE(e->State(), int(tqarith::IHashEngine::StateEnded));
    QVERIFY(!e->ResultValid());
    QCOMPARE(e->GetProgress(), std::string("Stopped"));

    // And an engine deleted during a run stops it and returns.
    p = Prepare(*e, "md2", 0);
    QVERIFY(p);
    p->fileName = "/dev/zero";
    QVERIFY(e->StartArithThread());
    QElapsedTimer t;
    t.start();
    e.reset();
    QVERIFY(t.elapsed() < 5000);
}

void TestHashLoader::unusableModule_data()
{
    kxtest::UnusableModuleRows(QString::fromLatin1(kx::kHashModuleFile), tqarith::kHashEngineEntry);
}

void TestHashLoader::unusableModule()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString module = dir.filePath(kx::kHashModuleFile);
    QVERIFY(kxtest::LayUnusableModule(content, module, QString::fromStdString(kModule), KX_NOT_AN_ENGINE));
    const std::string folder = content == "no folder" ? std::string() : dir.path().toStdString();

    std::string why;
    {
        HangGuard guard(5000, "asking for an engine");
        QVERIFY(!kx::NewHashEngineIn(folder, why));
    }
    QVERIFY2(why.find("Hashing is unavailable: ") == 0, why.c_str());
    if (!folder.empty())
        QVERIFY2(why.find(module.toStdString()) != std::string::npos, why.c_str());
    QVERIFY2(why.find(reason.toStdString()) != std::string::npos, why.c_str());
    // The answer stays: the file is not tried again.
    std::string again;
    QVERIFY(!kx::LoadHashModule(folder, again));
    QCOMPARE(again, why);
    QVERIFY(!kx::NewHashEngineIn(folder, again));
    QCOMPARE(again, why);
}

// korvex finds the library beside itself; this test's folder holds none.
void TestHashLoader::defaultFolderIsTheExecutables()
{
    const std::string beside = QCoreApplication::applicationDirPath().toStdString() + "/" + kx::kHashModuleFile;
    if (QFile::exists(QString::fromStdString(beside)))
        QSKIP("a libTqArith.so lies beside the test");
    std::string why;
    QVERIFY(!kx::NewHashEngineIn(kx::RunningFolders().modules, why));
    QVERIFY2(why.find(beside + " is missing") != std::string::npos, why.c_str());
}

QTEST_GUILESS_MAIN(TestHashLoader)
#include "tst_hash_loader.moc"
