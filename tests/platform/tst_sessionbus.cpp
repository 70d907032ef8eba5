// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// When the program tells the D-Bus library there is no session bus, and when
// it leaves the library to find or start one.
#include "platform/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks two decisions made from a process environment: whether a session bus is configured, and
// which address, if any, stands for a bus that cannot be reached. The setup builds one temporary
// tree with a runtime folder and program folders with and without a runnable launcher. Each test
// then composes an environment from these paths and passes it in, so the variables of the machine
// running the tests play no part. An empty result means the library is left to its own search.
class TestSessionBus : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QString runtime, noLauncher, withLauncher, libBin;

    // A null address or runtimeDir leaves its variable unset, while an empty string sets it to an
    // empty value, so the two cases can be tested apart.
    QProcessEnvironment Env(const QString& address, const QString& runtimeDir, const QString& path) const
    {
        QProcessEnvironment env;
        if (!address.isNull())
            env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        if (!runtimeDir.isNull())
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        env.insert("PATH", path);
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        runtime = tmp.filePath("run");
        noLauncher = tmp.filePath("bin-empty");
        withLauncher = tmp.filePath("bin-launcher");
        libBin = tmp.filePath("lib-bin");
        for (const QString& d : {runtime, noLauncher, withLauncher, libBin})
            QVERIFY(QDir().mkpath(d));
        QFile launcher(withLauncher + "/dbus-launch");
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\nexit 1\n");
        launcher.close();
        // Without the execute bit this folder would be no different from noLauncher, whose
        // dbus-launch is a plain file.
        QVERIFY(launcher.setPermissions(launcher.permissions() | QFile::ExeOwner));
        // Not executable: the library could not run it either.
        QFile plain(noLauncher + "/dbus-launch");
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<bool>("socketThere");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("unreachable");

        const QString none;
        // The plain file comes first, so the search has to go past it to the runnable one in the
        // second folder.
        const QString both = noLauncher + ":" + withLauncher;
        QTest::newRow("address given") << "unix:path=/elsewhere" << runtime << false << noLauncher << true << false;
        QTest::newRow("empty address, socket there") << "" << runtime << true << noLauncher << true << false;
        QTest::newRow("socket there") << none << runtime << true << noLauncher << true << false;
        QTest::newRow("no bus, launcher on PATH") << none << runtime << false << both << false << false;
        QTest::newRow("no bus, no launcher") << none << runtime << false << noLauncher << false << true;
        QTest::newRow("no bus, empty PATH") << none << runtime << false << "" << false << true;
        // With no runtime folder there is no socket path to name, so the result is empty even
        // though no launcher exists.
        QTest::newRow("no runtime folder") << none << none << false << noLauncher << false << false;
    }

    void decisions()
    {
        QFETCH(QString, address);
        QFETCH(QString, runtimeDir);
        QFETCH(bool, socketThere);
        QFETCH(QString, path);
        QFETCH(bool, configured);
        QFETCH(bool, unreachable);

        const QString socket = runtime + "/bus";
        // The rows share one runtime folder, so a file made for "socket there" would otherwise
        // still be present in "no bus, launcher on PATH".
        QFile::remove(socket);
        if (socketThere) {
            QFile f(socket);  // stands in for the socket: only its presence counts
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QProcessEnvironment env = Env(address, runtimeDir, path);
        QCOMPARE(kx::SessionBusConfigured(env), configured);
        const QByteArray got = kx::UnreachableSessionBusAddress(env, libBin);
        if (unreachable)
            QCOMPARE(got, "unix:path=" + QFile::encodeName(socket));
        else
            QVERIFY2(got.isEmpty(), got.constData());
    }

    void launcherInTheLibraryFolderCounts()
    {
        // The same environment yields an address in the "no bus, no launcher" row; only the folder
        // passed as second argument differs.
        const QProcessEnvironment env = Env(QString(), runtime, noLauncher);
        QVERIFY(kx::UnreachableSessionBusAddress(env, withLauncher).isEmpty());
    }

    void addressIsEscaped()
    {
        const QString odd = tmp.filePath("run time%;=");
        QVERIFY(QDir().mkpath(odd));
        const QByteArray got = kx::UnreachableSessionBusAddress(Env(QString(), odd, noLauncher), libBin);
        // Compared unescaped, so the temporary path itself must hold only characters that need no
        // escaping.
        const QByteArray dir = QFile::encodeName(tmp.path());
        QCOMPARE(got, "unix:path=" + dir + "/run%20time%25%3b%3d/bus");
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
