// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KorvexApp.h"
#include "app/PageTable.h"
#include "base/AppSettings.h"
#include "platform/SingleInstance.h"
#include "tests/common/AppFolders.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/StandInPages.h"
#include "tests/common/TestHooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Keeps the rows of the real page table but makes a placeholder for whichever page id is asked
// for, so a start can run without the real pages' work.
PageTable placeholders()
{
    return WithMaker(KorvexPages(), [](int id, const kx::AppContext& context, QWidget* parent) {
        return new CPlaceholderPage(context, id, nullptr, parent);
    });
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    // The lock files are looked for in this folder below, so it has to be in place before the
    // first instance is made.
    void initTestCase() { UseAsRuntimeFolder(runtime); }

    void secondInstanceEndsSilentlyAndRewritesTheSettings()
    {
        QTemporaryDir exeDir;
        // Held until the test returns, which makes the application below the second instance.
        kx::SingleInstance first(CKorvexApp::kMutexName);
        QVERIFY(!first.AlreadyRunning());
        // With the library in place, the check for no boxes isn't disturbed by the load error that
        // its absence brings.
        QFile::copy(QCoreApplication::applicationDirPath() + "/../bin/libplosk.so", exeDir.filePath("libplosk.so"));
        MessageBoxRecorder boxes;
        CKorvexApp app(exeDir.path().toStdString(), placeholders());
        // Set before Run, so that a box from any stage of the start is recorded instead of waiting
        // for a user.
        app.Context().ui.messageBox = &boxes;
        QCOMPARE(app.Run(), 0);
        QVERIFY(app.SecondInstance());
        QVERIFY(boxes.boxes.empty());
        QVERIFY(ReadPortableConfig(exeDir).contains("<bAbout>1</bAbout><hash_intype>0</hash_intype>"));
    }

    void staleLockDoesNotBlock()
    {
        // A lock file naming a process that no longer exists.
        QFile lock(runtime.filePath(QString::fromLatin1(CKorvexApp::kMutexName) + ".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The host name is this machine's own, since a process id can only be looked up on the
        // machine it belongs to.
        lock.write("999999\nkorvex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        // Closing writes out the buffered text before the instance below looks at the file.
        lock.close();
        kx::SingleInstance instance(CKorvexApp::kMutexName);
        QVERIFY(!instance.AlreadyRunning());
    }

    void lockFollowsItsHolder()
    {
        const QString file = runtime.filePath(QString::fromLatin1(CKorvexApp::kMutexName) + ".lock");
        {
            kx::SingleInstance first(CKorvexApp::kMutexName);
            QVERIFY(!first.AlreadyRunning());
            QVERIFY(QFile::exists(file));
            // Made in the same process as the first, and still refused: the lock belongs to the
            // object holding it, not to the process.
            kx::SingleInstance second(CKorvexApp::kMutexName);
            QVERIFY(second.AlreadyRunning());
            first.Release();
            QVERIFY(!QFile::exists(file));
            // The first object still exists here; its Release alone was enough to free the name.
            kx::SingleInstance third(CKorvexApp::kMutexName);
            QVERIFY(!third.AlreadyRunning());
        }
        // The holder gone, so is its file and its lock.
        QVERIFY(!QFile::exists(file));
        kx::SingleInstance again(CKorvexApp::kMutexName);
        QVERIFY(!again.AlreadyRunning());
    }

    // Last: the posted quit ends every later event loop of this process.
    void missingCompanionLibrary()
    {
        // Left empty on purpose: the library is not copied in, unlike in the second-instance test.
        QTemporaryDir exeDir;
        MessageBoxRecorder boxes;
        CKorvexApp app(exeDir.path().toStdString(), placeholders());
        app.Context().ui.messageBox = &boxes;
        QCOMPARE(app.Run(), 0);
        // Tells this end from the other early one, as Run gives 0 for both.
        QVERIFY(!app.SecondInstance());
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, std::string("Can't find libplosk.so"));
        QCOMPARE(boxes.boxes[0].caption, std::string("Load Error"));
        QCOMPARE(boxes.boxes[0].type, unsigned(kx::MB_ICONINFORMATION));
        // An orderly end: the settings are still written.
        QVERIFY(ReadPortableConfig(exeDir).contains("<bStartUp>0</bStartUp>"));
        QVERIFY(ReadPortableConfig(exeDir).contains("<hash_arith>0</hash_arith>"));
    }
};

// Qt Test runs the slots in the order they are declared, so a new test that needs an event loop
// goes before missingCompanionLibrary.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
