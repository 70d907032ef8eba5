// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole: every way a write can meet the file system, and what
// is left on disk afterwards (the new file, or the old one untouched, and
// never a temporary file).
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using kx::AtomicFile;
Q_DECLARE_METATYPE(AtomicFile::Result)

namespace {

const QByteArray kOld = "<old>what was there</old>\n";
const QByteArray kNew = "<new>what is written now, a little longer</new>\n";

QByteArray N(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool put(const QString& path, const QByteArray& data, int mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return false;
    f.close();
    return ::chmod(N(path).constData(), mode_t(mode)) == 0;
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What stands at the written path before the write.
enum class Lay {
    Nothing,      // no file yet
    File,         // the old file
    SameFile,     // a file that holds the new data already
    Link,         // a relative link to the old file in real/
    Chain,        // an absolute link to a relative link to it
    DanglingLink, // a link to a file not made yet
    LinkLoop,     // a link to itself
    Folder,       // a folder in the file's place
    StaleTemp,    // the old file, and a temporary file a killed write left
};

// What gets in the way.
enum class Trouble {
    None,
    ReadOnlyFolder, // the folder of the file has no write permission
    FileSizeLimit,  // every write beyond 16 bytes fails (a full disk, in effect)
};

// Write permission is taken away for a test and given back, so that the
// temporary folder can be removed.
struct ChmodBack {
    QByteArray path;
    mode_t mode = 0755;
    ~ChmodBack()
    {
        if (!path.isEmpty())
            ::chmod(path.constData(), mode);
    }
};

// Writes beyond a few bytes fail with EFBIG while it lives.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }

private:
    struct rlimit before {};
    void (*previous)(int) = SIG_DFL;
};

} // namespace

Q_DECLARE_METATYPE(Lay)
Q_DECLARE_METATYPE(Trouble)

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void keepBadCopy_data();
    void keepBadCopy();
};

void TestAtomicFile::write_data()
{
    QTest::addColumn<Lay>("lay");
    QTest::addColumn<int>("oldMode"); // of the old file (0644 for a new one)
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<AtomicFile::Result>("result");
    QTest::addColumn<bool>("replaced"); // the real file holds the new data afterwards
    using R = AtomicFile::Result;
    QTest::newRow("new file") << Lay::Nothing << 0644 << Trouble::None << R::Written << true;
    QTest::newRow("replace") << Lay::File << 0644 << Trouble::None << R::Written << true;
    QTest::newRow("replace, mode kept") << Lay::File << 0600 << Trouble::None << R::Written << true;
    QTest::newRow("same data, untouched") << Lay::SameFile << 0640 << Trouble::None << R::Unchanged << true;
    QTest::newRow("through a link") << Lay::Link << 0640 << Trouble::None << R::Written << true;
    QTest::newRow("through a chain of links") << Lay::Chain << 0604 << Trouble::None << R::Written << true;
    QTest::newRow("link to a file not made yet") << Lay::DanglingLink << 0644 << Trouble::None << R::Written << true;
    QTest::newRow("stale temporary file removed") << Lay::StaleTemp << 0644 << Trouble::None << R::Written << true;
    QTest::newRow("loop of links") << Lay::LinkLoop << 0644 << Trouble::None << R::Failed << false;
    QTest::newRow("a folder in its place") << Lay::Folder << 0755 << Trouble::None << R::NotAFile << false;
    QTest::newRow("failure leaves the old file") << Lay::File << 0640 << Trouble::FileSizeLimit << R::Failed << false;
    QTest::newRow("failure, link kept") << Lay::Link << 0640 << Trouble::FileSizeLimit << R::Failed << false;
    QTest::newRow("read-only file") << Lay::File << 0444 << Trouble::None << R::ReadOnlyFile << false;
    QTest::newRow("read-only file behind a link") << Lay::Link << 0400 << Trouble::None << R::ReadOnlyFile << false;
    QTest::newRow("read-only file, same data") << Lay::SameFile << 0444 << Trouble::None << R::Unchanged << true;
    QTest::newRow("read-only folder") << Lay::File << 0644 << Trouble::ReadOnlyFolder << R::ReadOnlyFolder << false;
    QTest::newRow("read-only folder, no file yet")
        << Lay::Nothing << 0644 << Trouble::ReadOnlyFolder << R::ReadOnlyFolder << false;
}

void TestAtomicFile::write()
{
    QFETCH(Lay, lay);
    QFETCH(int, oldMode);
    QFETCH(Trouble, trouble);
    QFETCH(AtomicFile::Result, result);
    QFETCH(bool, replaced);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("cfg") && QDir(root.path()).mkpath("real"));
    const QString cfg = root.filePath("cfg");
    const QString path = cfg + "/settings.xml";
    const bool linked = lay == Lay::Link || lay == Lay::Chain || lay == Lay::DanglingLink;
    const QString real = linked ? root.filePath("real/target.xml") : path;
    QString linkText; // what path says as a link

    switch (lay) {
    case Lay::Nothing: break;
    case Lay::File:
    case Lay::Link:
    case Lay::Chain:
    case Lay::StaleTemp: QVERIFY(put(real, kOld, oldMode)); break;
    case Lay::SameFile: QVERIFY(put(real, kNew, oldMode)); break;
    case Lay::DanglingLink:
    case Lay::LinkLoop: break;
    case Lay::Folder: QVERIFY(QDir(cfg).mkdir("settings.xml")); break;
    }
    if (lay == Lay::Link || lay == Lay::DanglingLink)
        linkText = "../real/target.xml";
    if (lay == Lay::Chain) {
        QCOMPARE(::symlink("target.xml", N(root.filePath("real/hop.xml")).constData()), 0);
        linkText = root.filePath("real/hop.xml");
    }
    if (lay == Lay::LinkLoop)
        linkText = "settings.xml";
    if (!linkText.isEmpty())
        QCOMPARE(::symlink(N(linkText).constData(), N(path).constData()), 0);
    if (lay == Lay::StaleTemp)
        QVERIFY(put(path + ".korvex-tmp-AbC123", "<half", 0600));
    struct stat before {};
    const bool existed = ::stat(N(real).constData(), &before) == 0;
    const QStringList cfgBefore = entries(cfg);

    ChmodBack back;
    if (trouble == Trouble::ReadOnlyFolder) {
        QCOMPARE(::chmod(N(cfg).constData(), 0555), 0);
        back.path = N(cfg);
    }
    AtomicFile file(path.toStdString());
    if (!linked && lay != Lay::LinkLoop)
        QCOMPARE(QString::fromStdString(file.Target()), path);
    if (linked)
        QCOMPARE(QDir::cleanPath(QString::fromStdString(file.Target())), real);
    AtomicFile::Result got;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (trouble == Trouble::FileSizeLimit)
            limit = std::make_unique<FileSizeLimit>();
        got = file.Write(kNew.toStdString());
    }
    QCOMPARE(int(got), int(result));
    const bool failed = result != AtomicFile::Result::Written && result != AtomicFile::Result::Unchanged;
    if (result == AtomicFile::Result::Failed)
        QVERIFY(!file.Error().empty());
    if (!failed)
        QVERIFY2(file.Error().empty(), file.Error().c_str());
    if (trouble == Trouble::FileSizeLimit)
        QVERIFY2(file.Error() == std::strerror(EFBIG), file.Error().c_str());

    // The data, or the old file untouched.
    if (lay != Lay::Folder && lay != Lay::LinkLoop)
        QCOMPARE(contentOf(real), replaced ? kNew : existed ? kOld : QByteArray("<none>"));
    struct stat after {};
    const bool exists = ::stat(N(real).constData(), &after) == 0;
    QCOMPARE(exists, existed || !failed);
    if (exists && lay != Lay::Folder)
        QCOMPARE(int(after.st_mode & 07777), oldMode);
    if (existed && (failed || result == AtomicFile::Result::Unchanged)) {
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    if (lay == Lay::Folder)
        QVERIFY(S_ISDIR(after.st_mode));
    // Links stay links, and no temporary file is left on either side.
    if (!linkText.isEmpty()) {
        char buf[4096];
        const ssize_t n = ::readlink(N(path).constData(), buf, sizeof buf);
        QCOMPARE(QFile::decodeName(QByteArray(buf, int(std::max<ssize_t>(n, 0)))), linkText);
    }
    QStringList cfgAfter = cfgBefore;
    cfgAfter.removeAll("settings.xml.korvex-tmp-AbC123");
    if (!failed && !cfgAfter.contains("settings.xml"))
        cfgAfter.append("settings.xml");
    QCOMPARE(entries(cfg), cfgAfter);
    QStringList realAfter;
    if (lay == Lay::Chain)
        realAfter << "hop.xml";
    if (linked && (existed || !failed))
        realAfter << "target.xml";
    QCOMPARE(entries(root.filePath("real")), realAfter);
}

void TestAtomicFile::keepBadCopy_data()
{
    QTest::addColumn<int>("taken");    // .bad, .bad.1, ... that exist already
    QTest::addColumn<bool>("linked");  // the path is a link to the broken file
    QTest::addColumn<QString>("name"); // the copy's name, beside the real file
    QTest::newRow("first copy") << 0 << false << "broken.xml.bad";
    QTest::newRow("two taken") << 2 << false << "broken.xml.bad.2";
    QTest::newRow("beside the file a link names") << 1 << true << "broken.xml.bad.1";
}

void TestAtomicFile::keepBadCopy()
{
    QFETCH(int, taken);
    QFETCH(bool, linked);
    QFETCH(QString, name);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString real = root.filePath("broken.xml");
    QVERIFY(put(real, "<broken", 0640));
    for (int n = 0; n < taken; ++n)
        QVERIFY(put(real + ".bad" + (n ? "." + QString::number(n) : QString()), "kept " + QByteArray::number(n), 0644));
    QString path = real;
    if (linked) {
        QVERIFY(QDir(root.path()).mkdir("cfg"));
        path = root.filePath("cfg/settings.xml");
        QCOMPARE(::symlink("../broken.xml", N(path).constData()), 0);
    }

    AtomicFile file(path.toStdString());
    const std::string kept = file.KeepBadCopy("<broken", 0640);
    QCOMPARE(QDir::cleanPath(QString::fromStdString(kept)), root.filePath(name));
    QVERIFY(file.Error().empty());
    QCOMPARE(contentOf(root.filePath(name)), QByteArray("<broken"));
    for (int n = 0; n < taken; ++n)
        QCOMPARE(contentOf(real + ".bad" + (n ? "." + QString::number(n) : QString())),
                 "kept " + QByteArray::number(n));
    QCOMPARE(contentOf(real), QByteArray("<broken"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
