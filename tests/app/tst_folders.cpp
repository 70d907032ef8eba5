// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its settings and finds its modules and help: a
// portable copy keeps config/ beside itself while it can write there, an
// installed one (bin/ beside lib/korvex/) uses the user's settings folder.
#include "core/ProgramFolders.h"
#include "tests/common/AsUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Root writes into a 0555 folder, so a folder of that mode says nothing
// about root. As root the answer is asked of an unprivileged user, in a
// child that owns the tree as a user who installed a copy there would.
using kxtest::kNobody;

bool ChownTree(const QString& path, uid_t uid)
{
    const QByteArray p = QFile::encodeName(path);
    if (::lchown(p.constData(), uid, gid_t(uid)) != 0)
        return false;
    QDir dir(path);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return true;
    for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!ChownTree(e.filePath(), uid))
            return false;
    return true;
}

// The folders for exeDir, as the current user or, for root, as nobody.
// Empty exe and "failed: ..." in config when the child could not answer.
kx::ProgramFolders FoldersAs(const QString& tree, const std::string& exeDir, const char* xdg, const char* home)
{
    if (::geteuid() != 0)
        return kx::FoldersFor(exeDir, xdg, home);
    kx::ProgramFolders out;
    if (!ChownTree(tree, kNobody)) {
        out.config = "failed: chown";
        return out;
    }
    const std::optional<std::string> answer = kxtest::RunAsUser(kNobody, [&] {
        const kx::ProgramFolders f = kx::FoldersFor(exeDir, xdg, home);
        return f.exe + '\n' + f.modules + '\n' + f.config + '\n' + f.help + '\n' + (f.installed ? "1" : "0");
    });
    ChownTree(tree, 0);
    const QList<QByteArray> parts = QByteArray::fromStdString(answer.value_or(std::string())).split('\n');
    if (!answer || parts.size() != 5) {
        out.config = "failed: the child did not answer";
        return out;
    }
    out.exe = parts[0].toStdString();
    out.modules = parts[1].toStdString();
    out.config = parts[2].toStdString();
    out.help = parts[3].toStdString();
    out.installed = parts[4] == "1";
    return out;
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void settingsFolderRule_data()
    {
        QTest::addColumn<bool>("installed");   // prefix/bin beside prefix/lib/korvex
        QTest::addColumn<int>("binMode");      // the program's folder
        QTest::addColumn<QString>("config");   // config/ beside it: none, 0755, 0555, file
        QTest::addColumn<QString>("xdg");      // XDG_CONFIG_HOME: unset, set, relative
        QTest::addColumn<bool>("home");        // HOME set
        QTest::addColumn<QString>("expected"); // beside, xdg, home

        QTest::newRow("portable, writable, no config/ yet") << false << 0755 << "none"
                                                            << "set" << true << "beside";
        QTest::newRow("portable, writable config/") << false << 0755 << "0755"
                                                    << "set" << true << "beside";
        QTest::newRow("portable, read-only folder, writable config/") << false << 0555 << "0755"
                                                                      << "unset" << true << "beside";
        QTest::newRow("read-only folder, XDG_CONFIG_HOME set") << false << 0555 << "none"
                                                               << "set" << true << "xdg";
        QTest::newRow("read-only folder, XDG_CONFIG_HOME unset") << false << 0555 << "none"
                                                                 << "unset" << true << "home";
        QTest::newRow("read-only folder, relative XDG_CONFIG_HOME") << false << 0555 << "none"
                                                                    << "relative" << true << "home";
        QTest::newRow("read-only config/ in a writable folder") << false << 0755 << "0555"
                                                                << "set" << true << "xdg";
        QTest::newRow("config is a file") << false << 0755 << "file"
                                          << "unset" << true << "home";
        QTest::newRow("read-only folder, no HOME, no XDG") << false << 0555 << "none"
                                                           << "unset" << false << "beside";
        // Installed: the user's folder even where root could write bin/.
        QTest::newRow("installed, XDG_CONFIG_HOME set") << true << 0755 << "none"
                                                        << "set" << true << "xdg";
        QTest::newRow("installed, XDG_CONFIG_HOME unset") << true << 0555 << "none"
                                                          << "unset" << true << "home";
        QTest::newRow("installed with a config/ beside") << true << 0755 << "0755"
                                                         << "unset" << true << "home";
    }
    // clang-format on
    void settingsFolderRule()
    {
        QFETCH(bool, installed);
        QFETCH(int, binMode);
        QFETCH(QString, config);
        QFETCH(QString, xdg);
        QFETCH(bool, home);
        QFETCH(QString, expected);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir root(tmp.path());
        const QString bin = installed ? root.filePath("usr/bin") : root.filePath("portable");
        QVERIFY(root.mkpath(bin));
        if (installed) {
            QVERIFY(root.mkpath("usr/lib/korvex"));
            QVERIFY(root.mkpath("usr/share/korvex/help"));
        } else {
            QVERIFY(root.mkpath(bin + "/help"));
        }
        QVERIFY(root.mkpath("home"));
        const QString configBeside = bin + "/config";
        if (config == "0755" || config == "0555")
            QVERIFY(QDir().mkdir(configBeside));
        if (config == "0555")
            QVERIFY(QFile::setPermissions(configBeside, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        if (config == "file") {
            QFile f(configBeside);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::chmod(QFile::encodeName(bin).constData(), mode_t(binMode)), 0);
        // QTemporaryDir is 0700; the unprivileged user needs a way in.
        QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
        const QStringList before = QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const std::string xdgValue = xdg == "set"        ? tmp.filePath("xdg").toStdString()
                                     : xdg == "relative" ? std::string("relative/config")
                                                         : std::string();
        const std::string homeValue = tmp.filePath("home").toStdString();
        const kx::ProgramFolders f =
            FoldersAs(tmp.path(), bin.toStdString(), xdg == "unset" ? nullptr : xdgValue.c_str(),
                      home ? homeValue.c_str() : nullptr);

        const QStringList after = QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Let the temporary folder go whatever the outcome.
        ::chmod(QFile::encodeName(bin).constData(), 0755);
        ::chmod(QFile::encodeName(configBeside).constData(), 0755);

        const std::string want = expected == "beside" ? configBeside.toStdString()
                                 : expected == "xdg"  ? xdgValue + "/korvex"
                                                      : homeValue + "/.config/korvex";
        QCOMPARE(QString::fromStdString(f.config), QString::fromStdString(want));
        QCOMPARE(f.exe, bin.toStdString());
        QCOMPARE(f.installed, installed);
        if (installed) {
            QCOMPARE(QString::fromStdString(f.modules), QFileInfo(root.filePath("usr/lib/korvex")).canonicalFilePath());
            QCOMPARE(QString::fromStdString(f.help),
                     QFileInfo(root.filePath("usr/share/korvex/help")).canonicalFilePath());
        } else {
            QCOMPARE(f.modules, bin.toStdString());
            QCOMPARE(f.help, (bin + "/help").toStdString());
        }
        // Deciding makes nothing and leaves no probe behind.
        QCOMPARE(after, before);
        QVERIFY(!QFile::exists(tmp.filePath("xdg")));
        QVERIFY(!QFile::exists(tmp.filePath("home/.config")));
    }

    // Help pages beside the program win over an installed data folder; with
    // neither the beside path is still the one named.
    void helpFolder_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside only") << true << false << "usr/bin/help";
        QTest::newRow("both") << true << true << "usr/bin/help";
        QTest::newRow("installed data only") << false << true << "usr/share/korvex/help";
        QTest::newRow("neither") << false << false << "usr/bin/help";
    }
    void helpFolder()
    {
        QFETCH(bool, beside);
        QFETCH(bool, shared);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QDir root(tmp.path());
        QVERIFY(root.mkpath("usr/bin"));
        if (beside)
            QVERIFY(root.mkpath("usr/bin/help"));
        if (shared)
            QVERIFY(root.mkpath("usr/share/korvex/help"));
        const std::string home = tmp.filePath("home").toStdString();
        const kx::ProgramFolders f = kx::FoldersFor(root.filePath("usr/bin").toStdString(), nullptr, home.c_str());
        // The data folder is reached through bin/.. and named without it.
        const QString want = expected.startsWith("usr/share") ? QFileInfo(root.filePath(expected)).canonicalFilePath()
                                                              : root.filePath(expected);
        QCOMPARE(QString::fromStdString(f.help), want);
    }

    void runningFoldersAreTheTestsOwn()
    {
        const kx::ProgramFolders& f = kx::RunningFolders();
        QCOMPARE(QString::fromStdString(f.exe), QCoreApplication::applicationDirPath());
        QCOMPARE(&f, &kx::RunningFolders());
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
