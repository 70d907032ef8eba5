// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Opening libraries: a module file with its guards, a system library by its
// soname, symbols, the reasons given, and the per-folder answer the loaders
// build on.
#include "core/Module.h"
#include "tests/common/UnusableModule.h"
#include "tests/tqarith/Bounded.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

#include <dlfcn.h>

namespace {

const char kAnswer[] = "kx_test_module_answer";

bool Loaded(const std::string& path)
{
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

class TestModule : public QObject {
    Q_OBJECT

private slots:
    void moduleFile_data();
    void moduleFile();
    void systemLibrary_data();
    void systemLibrary();
    void nothingOpen();
    void entryAnswerNeverChanges();
};

void TestModule::moduleFile_data()
{
    QTest::addColumn<QString>("content"); // what lies there, as tests/common/UnusableModule.h lays it
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason"); // a piece of Error() after the open, or after the entry is asked for
    QTest::newRow("the module") << "module" << true << "";
    QTest::newRow("missing") << "" << false << " is missing";
    QTest::newRow("not a library") << "text" << false << "";
    QTest::newRow("cut short") << "cut" << false << " is cut short (4096 of ";
    QTest::newRow("a FIFO") << "fifo" << false << " is not a file";
    QTest::newRow("a folder") << "folder" << false << " is not a file";
    QTest::newRow("no entry") << "library" << true << QString(" has no ") + kAnswer;
}

void TestModule::moduleFile()
{
    QFETCH(QString, content);
    QFETCH(bool, opens);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("libkx_test.so");
    if (content == "module")
        QVERIFY(QFile::copy(KX_TEST_MODULE, path));
    else
        QVERIFY(kxtest::LayUnusableModule(content, path, KX_OTHER_LIBRARY, KX_OTHER_LIBRARY));

    kx::Module m;
    {
        HangGuard guard(5000, "opening the module");
        m = kx::Module::File(path.toStdString());
    }
    QCOMPARE(m.IsOpen(), opens);
    int (*answer)() = nullptr;
    QCOMPARE(m.Symbol(kAnswer, answer), content == "module");
    if (answer) {
        QCOMPARE(answer(), 42);
        QVERIFY2(m.Error().empty(), m.Error().c_str());
        // Never closed: still there when the object is gone.
        m = kx::Module();
        QVERIFY(Loaded(path.toStdString()));
        return;
    }
    const std::string why = m.Error();
    QVERIFY2(why.find(path.toStdString()) == 0, why.c_str()); // names the file first
    QVERIFY2(why.find(reason.toStdString()) != std::string::npos, why.c_str());
    // Refused before dlopen saw it (asking dlopen about a FIFO would block).
    if (content == "cut")
        QVERIFY(!Loaded(path.toStdString()));
}

// clang-format off
void TestModule::systemLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("reason"); // empty: found
    QTest::newRow("by soname") << "libc.so.6"
                               << "getpid"
                               << "";
    QTest::newRow("no such symbol") << "libc.so.6"
                                    << "korvex_nothing"
                                    << "libc.so.6 has no korvex_nothing";
    QTest::newRow("no such library") << "libkorvex-nothing.so.7"
                                     << "x"
                                     << "libkorvex-nothing.so.7";
    QTest::newRow("a path has the file's guards") << "@fifo"
                                                  << "x"
                                                  << " is not a file";
}
// clang-format on

void TestModule::systemLibrary()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (name == "@fifo") {
        name = dir.filePath("libcrypto.so.3");
        QVERIFY(kxtest::LayUnusableModule("fifo", name, QString(), QString()));
    }

    kx::Module m;
    {
        HangGuard guard(5000, "opening the library");
        m = kx::Module::System(name.toStdString());
    }
    void* p = m.Symbol(symbol.toUtf8().constData());
    QCOMPARE(p != nullptr, reason.isEmpty());
    if (p) {
        QVERIFY(p == dlsym(RTLD_DEFAULT, symbol.toUtf8().constData()));
        QVERIFY2(m.Error().empty(), m.Error().c_str());
    } else {
        QVERIFY2(m.Error().find(reason.toStdString()) != std::string::npos, m.Error().c_str());
        QVERIFY2(m.Error().find(name.toStdString()) != std::string::npos, m.Error().c_str());
    }
}

void TestModule::nothingOpen()
{
    kx::Module m;
    QVERIFY(!m.IsOpen());
    QVERIFY(!m.Symbol("getpid"));
    QVERIFY(!m.Error().empty());
}

// The loaders' contract: one answer per folder and file for the whole run,
// whatever later lies there.
void TestModule::entryAnswerNeverChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString();
    std::string why;
    QVERIFY(!kx::ModuleEntry(folder, "libkx_test.so", kAnswer, "Cannot: ", why));
    QCOMPARE(why, "Cannot: " + folder + "/libkx_test.so is missing");
    QVERIFY(QFile::copy(KX_TEST_MODULE, dir.filePath("libkx_test.so")));
    std::string again;
    QVERIFY(!kx::ModuleEntry(folder, "libkx_test.so", kAnswer, "Cannot: ", again));
    QCOMPARE(again, why);

    // Another file in the same folder is an answer of its own.
    QVERIFY(QFile::copy(KX_TEST_MODULE, dir.filePath("libkx_other.so")));
    void* entry = kx::ModuleEntry(folder + "/", "libkx_other.so", kAnswer, "Cannot: ", why);
    QVERIFY2(entry, why.c_str());
    QCOMPARE(why, std::string());
    QCOMPARE(reinterpret_cast<int (*)()>(entry)(), 42);

    QVERIFY(!kx::ModuleEntry("", "libkx_test.so", kAnswer, "Cannot: ", why));
    QCOMPARE(why, std::string("Cannot: the folder of libkx_test.so is unknown"));
}

QTEST_GUILESS_MAIN(TestModule)
#include "tst_module.moc"
