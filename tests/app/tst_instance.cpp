// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program: a second start beside a running one ends at once and
// shows nothing itself; the running one brings its window back. A polite
// termination saves the settings.
#include "app/KorvexApp.h"
#include "app/PageTable.h"
#include "tests/common/AppFolders.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/StandInPages.h"
#include "tests/common/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

namespace {
PageTable placeholders()
{
    return WithMaker(KorvexPages(), [](int id, const kx::AppContext& context, QWidget* parent) {
        return new CPlaceholderPage(context, id, nullptr, parent);
    });
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT
    QTemporaryDir install, runtime;

    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("XDG_CONFIG_HOME", runtime.filePath("config-home"));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return e;
    }

private slots:
    void initTestCase()
    {
        // The instance run inside this test shares the folder with the
        // program started beside it.
        UseAsRuntimeFolder(runtime);
        // A copy of the program, so that its config folder is made here.
        QDir bin(KORVEX_BIN_DIR);
        for (const QString& f : bin.entryList({"korvex", "*.so"}, QDir::Files))
            QVERIFY(QFile::copy(bin.filePath(f), install.filePath(f)));
        QFile::setPermissions(install.filePath("korvex"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void secondStartExitsAtOnce()
    {
        QProcess first;
        first.setProcessEnvironment(env());
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(install.filePath("korvex"), {});
        QVERIFY(first.waitForStarted(5000));
        const QString lock = runtime.filePath("7B1E5F03DA69C8E2B4170F5A3E9D6C81.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.filePath("config/config.xml")), 20000);

        QProcess second;
        second.setProcessEnvironment(env());
        second.start(install.filePath("korvex"), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError().trimmed(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);

        // A termination request ends the first one in order: settings saved.
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        QFile cfg(install.filePath("config/config.xml"));
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        QVERIFY(cfg.readAll().contains("<hash_arith>0</hash_arith>"));
        QVERIFY(!QFile::exists(lock));
    }

    // With no tray, a hidden window has no other way back: starting Korvex
    // again shows it, activated with the second start's token.
    void secondStartShowsTheWindow_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("hidden, launcher's token") << "hidden" << QByteArray("launcher-token-7");
        QTest::newRow("minimised, no token") << "minimised" << QByteArray();
    }
    void secondStartShowsTheWindow()
    {
        QFETCH(QString, away);
        QFETCH(QByteArray, token);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QTemporaryDir exeDir;
        QVERIFY(QFile::copy(install.filePath("libplosk.so"), exeDir.filePath("libplosk.so")));
        MessageBoxRecorder boxes;
        CKorvexApp app(exeDir.path().toStdString(), placeholders());
        app.Context().ui.messageBox = &boxes;

        QString failure;
        int secondExit = -1;
        bool wasAway = false;
        QTimer::singleShot(0, qApp, [&] {
            auto end = [&](const QString& why) {
                failure = why;
                app.RequestClose();
            };
            CKorvexDlg* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CKorvexDlg*>(w))
                    dlg = d;
            if (!dlg || !QTest::qWaitFor([dlg] { return dlg->isVisible(); }, 20000))
                return end("the window did not come up");
            if (away == "hidden")
                dlg->hide();
            else
                dlg->showMinimized();
            wasAway = !dlg->isVisible() || dlg->isMinimized();

            QProcess second;
            QProcessEnvironment e = env();
            if (!token.isEmpty())
                e.insert("XDG_ACTIVATION_TOKEN", QString::fromLatin1(token));
            second.setProcessEnvironment(e);
            second.start(install.filePath("korvex"), {});
            // This loop answers the second start while it waits.
            if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000)) {
                second.kill();
                second.waitForFinished(5000);
                return end("the second start did not end");
            }
            secondExit = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
            if (!QTest::qWaitFor([dlg] { return dlg->isVisible() && !dlg->isMinimized(); }, 10000))
                return end("the window did not come back");
            app.RequestClose();
        });
        QCOMPARE(app.Run(), 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(wasAway);
        QCOMPARE(secondExit, 0);
        QVERIFY(!app.SecondInstance());
        QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), token);
        QVERIFY(boxes.boxes.empty());
    }

    // The box about a broken config.xml is open when SIGTERM comes: it is
    // cancelled and Korvex ends in order, saving, instead of waiting for a
    // user who has logged out.
    void terminationCancelsAnOpenBox()
    {
        QTemporaryDir dir;
        for (const QString& f : QDir(install.path()).entryList({"korvex", "*.so"}, QDir::Files))
            QVERIFY(QFile::copy(install.filePath(f), dir.filePath(f)));
        QFile::setPermissions(dir.filePath("korvex"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(dir.path()).mkdir("config"));
        QFile broken(dir.filePath("config/config.xml"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bHotKey>1</bHot");
        broken.close();

        QProcess korvex;
        korvex.setProcessEnvironment(env());
        korvex.setProcessChannelMode(QProcess::ForwardedChannels);
        korvex.start(dir.filePath("korvex"), {});
        QVERIFY(korvex.waitForStarted(5000));
        // The broken file is kept aside just before the box shows.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("config/config.xml.bad")), 20000);
        ::kill(pid_t(korvex.processId()), SIGTERM);
        const bool ended = korvex.waitForFinished(10000);
        if (!ended) {
            korvex.kill();
            korvex.waitForFinished(5000);
        }
        QVERIFY2(ended, "SIGTERM did not end Korvex while its box was open");
        QCOMPARE(korvex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvex.exitCode(), 0);
        QFile cfg(dir.filePath("config/config.xml"));
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        QVERIFY(cfg.readAll().contains("<bHotKey>0</bHotKey>"));
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
