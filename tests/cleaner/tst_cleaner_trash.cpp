// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Moving matches to the trash in the freedesktop.org layout, in a home made
// for the test that has no ~/.local/share yet, and on a second file system
// (/dev/shm) for the other-disk rule. The real home's trash is never
// touched: HOME is replaced before anything can read it, and the other
// disk's "top folder" is a temporary folder of the test's.
#include "cleaner/FileCleaner.h"
#include "cleaner/Trash.h"
#include "tests/cleaner/TrashHome.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

std::string S(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

bool Exists(const QByteArray& path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0;
}

bool Exists(const QString& path)
{
    return Exists(QFile::encodeName(path));
}

dev_t DeviceOf(const QString& path)
{
    struct stat st;
    return ::stat(S(path).c_str(), &st) == 0 ? st.st_dev : dev_t(0);
}

// A file named by bytes, which QFile cannot always name.
bool MakeRawFile(const QByteArray& path, const QByteArray& content = "x")
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

QByteArray ReadRaw(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QByteArray data;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

// Names Qt cannot spell, which QTemporaryDir could not remove either.
struct RemoveRaw {
    QByteArrayList paths;
    ~RemoveRaw()
    {
        for (const QByteArray& p : paths)
            ::unlink(p.constData());
    }
};

// Moves folder/name as the walk does: from the folder held open.
int MoveOne(CTrashMover& mover, const QByteArray& folder, const QByteArray& name, std::string& reason)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::string path = (folder + "/" + name).toStdString();
    const CleanerTarget target{fd, name.constData(), path};
    const int result = mover.Move(target, reason);
    ::close(fd);
    return result;
}

struct TrashInfo {
    QList<QByteArray> lines;
    QByteArray path; // as written
    QByteArray date;
};

TrashInfo ReadInfo(const QByteArray& infoFile)
{
    TrashInfo info;
    info.lines = ReadRaw(infoFile).split('\n');
    for (const QByteArray& line : info.lines) {
        if (line.startsWith("Path="))
            info.path = line.mid(5);
        else if (line.startsWith("DeletionDate="))
            info.date = line.mid(13);
    }
    return info;
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every entry below a folder, by its path there: its inode and, for a file,
// its content. Two equal snapshots: nothing was moved, renamed or rewritten.
using Snapshot = std::map<QString, QPair<ino_t, QByteArray>>;

Snapshot Snap(const QString& folder)
{
    Snapshot snap;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(S(path).c_str(), &st) != 0)
            continue;
        snap[path.mid(folder.size())] = {st.st_ino, S_ISREG(st.st_mode) ? ReadRaw(QFile::encodeName(path)) : ""};
    }
    return snap;
}

// The real client's list of what was trashed from below folder (it also
// reads the trashes of this machine's mounts): "date time path" lines,
// sorted. ran is false when trash-list is not installed.
QStringList TrashList(const QString& folder, bool& ran)
{
    ran = false;
    const QString program = QStandardPaths::findExecutable("trash-list");
    if (program.isEmpty())
        return {};
    QProcess client;
    client.start(program, QStringList());
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished(5000);
        return {QString("trash-list did not end within 60 s")};
    }
    ran = true;
    QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    lines = lines.filter(" " + folder + "/");
    lines.sort();
    return lines;
}

// The matches a walk reported (found or removed).
struct Reported {
    std::vector<std::string> files;
    static int32_t Proc(uint32_t code, void* context, CFileCleaner* cleaner, void*)
    {
        if (code == NOTIFY_FOUND || code == NOTIFY_DELETED)
            static_cast<Reported*>(context)->files.push_back(cleaner->Report().lastFile);
        return 0;
    }
};

QTemporaryDir* fixture = nullptr;

} // namespace

class TestCleanerTrash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void trashedWithValidInfo_data();
    void trashedWithValidInfo();
    void takenNames_data();
    void takenNames();
    void longNameShortened();
    void missingFileNotMoved();
    void homeTrashPath_data();
    void homeTrashPath();
    void mountPointOf_data();
    void mountPointOf();
    void mountPointOfThisSystem();
    void otherDiskRule_data();
    void otherDiskRule();
    void deleteWalkThroughTrash();
    void linkSwapDuringTrashWalk();
    void walkNeverEntersTrash_data();
    void walkNeverEntersTrash();
    void recordWhereFileWas();
    void homeTrashUnusable(); // last: it spoils the home trash

private:
    QString home, work, trash;
};

void TestCleanerTrash::initTestCase()
{
    home = fixture->path() + "/home";
    // As the kernel names it: a record says where a file really was, so a
    // temporary folder reached through a link would be named otherwise.
    work = QFileInfo(fixture->path()).canonicalFilePath() + "/work";
    trash = home + "/.local/share/Trash";
    QCOMPARE(qEnvironmentVariable("HOME"), home);
    QVERIFY(!Exists(home + "/.local"));
    QVERIFY(QDir().mkpath(work));
}

// clang-format off
void TestCleanerTrash::trashedWithValidInfo_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded"); // the name as Path= ends
    QTest::newRow("plain") << QByteArray("plain.tmp") << QByteArray("/plain.tmp");
    QTest::newRow("percent sign") << QByteArray("100%.tmp") << QByteArray("/100%25.tmp");
    QTest::newRow("spaces") << QByteArray("a name  x.tmp") << QByteArray("/a%20name%20%20x.tmp");
    QTest::newRow("URL characters") << QByteArray("a+b&c=d?#e.tmp") << QByteArray("/a%2Bb%26c%3Dd%3F%23e.tmp");
    QTest::newRow("non-ASCII") << QByteArray("\xc3\xb1"
                                             "ame.tmp")
                               << QByteArray("/%C3%B1ame.tmp");
    QTest::newRow("not UTF-8") << QByteArray("odd\xff\xfe.tmp") << QByteArray("/odd%FF%FE.tmp");
    QTest::newRow("newline") << QByteArray("line\nbreak.tmp") << QByteArray("/line%0Abreak.tmp");
}
// clang-format on

void TestCleanerTrash::trashedWithValidInfo()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    const QByteArray folder = QFile::encodeName(work);
    QVERIFY(MakeRawFile(folder + "/" + name, "content"));
    CTrashMover mover(TrashPlaces::Real());
    std::string reason;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(MoveOne(mover, folder, name, reason), 0);
    QVERIFY(!Exists(folder + "/" + name));
    const QByteArray trashed = QFile::encodeName(trash) + "/files/" + name;
    const QByteArray infoFile = QFile::encodeName(trash) + "/info/" + name + ".trashinfo";
    const RemoveRaw remove{{folder + "/" + name, trashed, infoFile}};
    QCOMPARE(ReadRaw(trashed), QByteArray("content"));

    const TrashInfo info = ReadInfo(infoFile);
    QCOMPARE(info.lines.value(0), QByteArray("[Trash Info]"));
    QCOMPARE(info.lines.size(), 4); // two keys and the final line break
    QCOMPARE(info.path, folder.toPercentEncoding("/") + encoded);
    QCOMPARE(QByteArray::fromPercentEncoding(info.path), folder + "/" + name);
    // Local time without a zone, to the second.
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(info.date), "yyyy-MM-ddTHH:mm:ss");
    QVERIFY2(date.isValid(), info.date.constData());
    QVERIFY2(date >= before.addSecs(-1) && date <= QDateTime::currentDateTime().addSecs(1), info.date.constData());
    // Nothing landed beside the process (the fault of a trash set up relative
    // to the working folder).
    QVERIFY(!Exists(QDir::currentPath() + "/files/" + QFile::decodeName(name)));
}

// Names already taken in files/ or info/ are never overwritten: the file
// gets a number before its ending.
void TestCleanerTrash::takenNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("takenInFiles"); // names left there without a record
    QTest::addColumn<QByteArray>("takenInInfo");  // records left without their file
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("free") << QByteArray("free.tmp") << QByteArray() << QByteArray() << QByteArray("free.tmp");
    QTest::newRow("file without record") << QByteArray("b.tmp") << QByteArray("b.tmp") << QByteArray()
                                         << QByteArray("b.2.tmp");
    QTest::newRow("record without file") << QByteArray("c.tmp") << QByteArray() << QByteArray("c.tmp")
                                         << QByteArray("c.2.tmp");
    QTest::newRow("both, and the next") << QByteArray("d.tmp") << QByteArray("d.tmp") << QByteArray("d.2.tmp")
                                        << QByteArray("d.3.tmp");
    QTest::newRow("no ending") << QByteArray("noext") << QByteArray("noext") << QByteArray() << QByteArray("noext.2");
    QTest::newRow("hidden name") << QByteArray(".hidden") << QByteArray(".hidden") << QByteArray()
                                 << QByteArray(".hidden.2");
}

void TestCleanerTrash::takenNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, takenInFiles);
    QFETCH(QByteArray, takenInInfo);
    QFETCH(QByteArray, expected);
    const QByteArray files = QFile::encodeName(trash) + "/files/";
    const QByteArray info = QFile::encodeName(trash) + "/info/";
    QVERIFY(QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info"));
    if (!takenInFiles.isEmpty())
        QVERIFY(MakeRawFile(files + takenInFiles, "older"));
    if (!takenInInfo.isEmpty())
        QVERIFY(MakeRawFile(info + takenInInfo + ".trashinfo", "older record"));

    const QByteArray folder = QFile::encodeName(work + "/taken-" + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    QVERIFY(MakeRawFile(folder + "/" + name, "newer"));
    CTrashMover mover(TrashPlaces::Real());
    std::string reason;
    QCOMPARE(MoveOne(mover, folder, name, reason), 0);
    QCOMPARE(ReadRaw(files + expected), QByteArray("newer"));
    QCOMPARE(QByteArray::fromPercentEncoding(ReadInfo(info + expected + ".trashinfo").path), folder + "/" + name);
    if (!takenInFiles.isEmpty()) {
        QCOMPARE(ReadRaw(files + takenInFiles), QByteArray("older"));
        if (takenInFiles != takenInInfo)
            QVERIFY(!Exists(info + takenInFiles + ".trashinfo")); // no record left behind by a refused name
    }
    if (!takenInInfo.isEmpty())
        QCOMPARE(ReadRaw(info + takenInInfo + ".trashinfo"), QByteArray("older record"));

    // The same name from three folders in one walk: three entries.
    QByteArrayList seen;
    for (int i = 0; i < 3; ++i) {
        const QByteArray again = folder + "/again" + QByteArray::number(i);
        QVERIFY(QDir().mkpath(QFile::decodeName(again)));
        QVERIFY(MakeRawFile(again + "/" + name, QByteArray::number(i)));
        QCOMPARE(MoveOne(mover, again, name, reason), 0);
    }
    int found = 0;
    for (const QString& entry : Entries(trash + "/info")) {
        const QByteArray path = QByteArray::fromPercentEncoding(ReadInfo(info + QFile::encodeName(entry)).path);
        if (!path.startsWith(folder + "/again"))
            continue;
        const QByteArray inFiles = QFile::encodeName(entry.chopped(int(strlen(".trashinfo"))));
        QCOMPARE(ReadRaw(files + inFiles), path.mid(folder.size() + 6, 1)); // its own content
        ++found;
    }
    QCOMPARE(found, 3);
}

void TestCleanerTrash::longNameShortened()
{
    const QByteArray folder = QFile::encodeName(work + "/long");
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    // 255 bytes, the longest name; two-byte letters, so a cut can split one.
    // Both are cut to the same short name, so the second also needs a number.
    const QByteArray letters = QByteArray("\xc3\xa9").repeated(125) + "x.tmp";
    const QByteArray second = letters.left(250) + "y.tmp";
    QCOMPARE(letters.size(), 255);
    QVERIFY(MakeRawFile(folder + "/" + letters));
    QVERIFY(MakeRawFile(folder + "/" + second, "second"));
    CTrashMover mover(TrashPlaces::Real());
    std::string reason;
    QCOMPARE(MoveOne(mover, folder, letters, reason), 0);
    QCOMPARE(MoveOne(mover, folder, second, reason), 0);
    const QStringList infos = Entries(trash + "/info");
    int found = 0;
    for (const QString& entry : infos) {
        const QByteArray raw = QFile::encodeName(entry);
        const TrashInfo info = ReadInfo(QFile::encodeName(trash) + "/info/" + raw);
        const QByteArray original = QByteArray::fromPercentEncoding(info.path);
        if (!original.startsWith(folder + "/"))
            continue;
        ++found;
        QVERIFY(raw.size() <= 255);
        QVERIFY(raw.endsWith(".trashinfo"));
        const QByteArray inFiles = raw.chopped(10);
        QVERIFY(Exists(QFile::encodeName(trash) + "/files/" + inFiles));
        QVERIFY2(QString::fromUtf8(inFiles).toUtf8() == inFiles, inFiles.constData()); // no letter split
        QVERIFY(original == folder + "/" + letters || original == folder + "/" + second);
    }
    QCOMPARE(found, 2);
}

void TestCleanerTrash::missingFileNotMoved()
{
    CTrashMover mover(TrashPlaces::Real());
    std::string reason;
    const QStringList before = Entries(trash + "/info");
    QCOMPARE(MoveOne(mover, QFile::encodeName(work), "not-there.tmp", reason), ENOENT);
    QVERIFY(!reason.empty());
    QCOMPARE(Entries(trash + "/info"), before);
}

void TestCleanerTrash::homeTrashPath_data()
{
    QTest::addColumn<QByteArray>("homeValue");
    QTest::addColumn<QByteArray>("dataHome"); // "-" for unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("data home set") << QByteArray("/h") << QByteArray("/d/share") << "/d/share/Trash";
    QTest::newRow("data home with slash") << QByteArray("/h") << QByteArray("/d/share/") << "/d/share/Trash";
    QTest::newRow("data home unset") << QByteArray("/h") << QByteArray("-") << "/h/.local/share/Trash";
    QTest::newRow("data home empty") << QByteArray("/h/") << QByteArray("") << "/h/.local/share/Trash";
    QTest::newRow("data home relative") << QByteArray("/h") << QByteArray("share") << "/h/.local/share/Trash";
    QTest::newRow("home is the root") << QByteArray("/") << QByteArray("-") << "/.local/share/Trash";
}

void TestCleanerTrash::homeTrashPath()
{
    QFETCH(QByteArray, homeValue);
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", homeValue);
    if (dataHome == "-")
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    const std::string path = HomeTrashPath();
    qputenv("HOME", savedHome);
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(QString::fromStdString(path), expected);
}

// clang-format off
void TestCleanerTrash::mountPointOf_data()
{
    QTest::addColumn<QByteArray>("mountinfo");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("expected");
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "30 22 0:27 / /dev/shm rw,nosuid shared:4 - tmpfs tmpfs rw\n"
                             "41 22 8:17 / /media/usb\\040stick rw shared:9 - vfat /dev/sdb1 rw\n"
                             "42 22 8:17 /photos /home/u/photos rw shared:9 - vfat /dev/sdb1 rw\n"
                             "43 22 8:33 / /mnt/a rw - ext4 /dev/sdc1 rw\n"
                             "44 22 8:33 / /mnt/b rw - ext4 /dev/sdc1 rw\n"
                             "bad line\n";
    QTest::newRow("root") << table << 8 << 1 << "/home/u/x.tmp"
                          << "/";
    QTest::newRow("tmpfs") << table << 0 << 27 << "/dev/shm/a/x.tmp"
                           << "/dev/shm";
    QTest::newRow("escaped space") << table << 8 << 17 << "/media/usb stick/x.tmp"
                                   << "/media/usb stick";
    QTest::newRow("bind mount the path goes through") << table << 8 << 17 << "/home/u/photos/x.tmp"
                                                      << "/home/u/photos";
    QTest::newRow("path through neither: the last") << table << 8 << 33 << "/elsewhere/x.tmp"
                                                    << "/mnt/b";
    QTest::newRow("first of two by the path") << table << 8 << 33 << "/mnt/a/x.tmp"
                                              << "/mnt/a";
    QTest::newRow("prefix is not a folder") << table << 8 << 33 << "/mnt/ab/x.tmp"
                                            << "/mnt/b";
    QTest::newRow("unknown device") << table << 9 << 9 << "/x.tmp"
                                    << "";
    QTest::newRow("empty text") << QByteArray() << 8 << 1 << "/x.tmp"
                                << "";
}
// clang-format on

void TestCleanerTrash::mountPointOf()
{
    QFETCH(QByteArray, mountinfo);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, hint);
    QFETCH(QString, expected);
    const dev_t dev = makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor));
    QCOMPARE(QString::fromStdString(MountPointOf(mountinfo.toStdString(), dev, S(hint))), expected);
}

// The real table names the mount point of a real file system.
void TestCleanerTrash::mountPointOfThisSystem()
{
    QFile f("/proc/self/mountinfo");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::string text = f.readAll().toStdString();
    const std::string top = MountPointOf(text, DeviceOf(fixture->path()), S(fixture->path()));
    QVERIFY(!top.empty());
    QVERIFY(S(fixture->path()).rfind(top == "/" ? "/" : top + "/", 0) == 0);
    QCOMPARE(DeviceOf(QString::fromStdString(top)), DeviceOf(fixture->path()));
    if (DeviceOf("/dev/shm") != DeviceOf("/") && DeviceOf("/dev/shm") != 0)
        QCOMPARE(MountPointOf(text, DeviceOf("/dev/shm"), "/dev/shm/x"), std::string("/dev/shm"));
}

// A file on another file system than the home trash goes to a trash on its
// own: $topdir/.Trash/$uid when .Trash is a real folder with the sticky
// bit, else $topdir/.Trash-$uid; a trash folder that is a link or someone
// else's is not used, and the file stays.
// clang-format off
void TestCleanerTrash::otherDiskRule_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected"); // the trash folder below the top, "" when the file stays
    QTest::newRow("nothing there") << ""
                                   << ".Trash-$uid";
    QTest::newRow("shared folder with sticky bit") << "sticky"
                                                   << ".Trash/$uid";
    QTest::newRow("shared folder without sticky bit") << "plain"
                                                      << ".Trash-$uid";
    QTest::newRow("shared folder is a link") << "link"
                                             << ".Trash-$uid";
    QTest::newRow("own folder is a link") << "own link"
                                          << "";
    QTest::newRow("own folder is someone else's") << "foreign"
                                                  << "";
    QTest::newRow("own folder is a file") << "own file"
                                          << "";
    QTest::newRow("mount point not known") << "no top"
                                           << "";
}
// clang-format on

void TestCleanerTrash::otherDiskRule()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QTemporaryDir disk("/dev/shm/korvex-trash-XXXXXX");
    if (!disk.isValid() || DeviceOf(disk.path()) == DeviceOf(home))
        QSKIP("no second file system in /dev/shm");
    const QString top = disk.path();
    const QString uid = QString::number(geteuid());
    const QString elsewhere = top + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    if (setup == "sticky" || setup == "plain") {
        QVERIFY(QDir().mkpath(top + "/.Trash"));
        QCOMPARE(::chmod(S(top + "/.Trash").c_str(), setup == "sticky" ? 01777 : 0777), 0);
    } else if (setup == "link") {
        QCOMPARE(::chmod(S(elsewhere).c_str(), 01777), 0);
        QVERIFY(QFile::link(elsewhere, top + "/.Trash"));
    } else if (setup == "own link") {
        QVERIFY(QFile::link(elsewhere, top + "/.Trash-" + uid));
    } else if (setup == "foreign") {
        QVERIFY(QDir().mkpath(top + "/.Trash-" + uid));
        if (::chown(S(top + "/.Trash-" + uid).c_str(), geteuid() + 1000, static_cast<gid_t>(-1)) != 0)
            QSKIP("cannot give a folder to another user here");
    } else if (setup == "own file") {
        MakeFile(top + "/.Trash-" + uid);
    }
    const QString folder = top + "/walk/sub";
    QVERIFY(QDir().mkpath(folder));
    MakeFile(folder + "/f.tmp");

    dev_t asked = 0;
    CTrashMover mover(CTrashMover::Places{S(trash),
                                          [&](dev_t dev, const std::string&) {
                                              asked = dev;
                                              return setup == "no top" ? std::string() : S(top);
                                          },
                                          {}});
    std::string reason;
    const int result = MoveOne(mover, QFile::encodeName(folder), "f.tmp", reason);
    QCOMPARE(asked, DeviceOf(top));
    QVERIFY(!Exists(trash + "/files/f.tmp")); // never copied across to the home trash
    QCOMPARE(Entries(elsewhere), QStringList());
    if (expected.isEmpty()) {
        QVERIFY(result != 0);
        QVERIFY2(!reason.empty(), "no reason given");
        QVERIFY(Exists(folder + "/f.tmp"));
        if (setup != "no top")
            QVERIFY2(reason.find(".Trash-" + S(uid)) != std::string::npos, reason.c_str());
        return;
    }
    QVERIFY2(result == 0, reason.c_str());
    const QString used = top + "/" + QString(expected).replace("$uid", uid);
    QVERIFY(!Exists(folder + "/f.tmp"));
    QVERIFY(Exists(used + "/files/f.tmp"));
    // The path from the top folder, as a trash on another disk keeps it.
    QCOMPARE(ReadInfo(QFile::encodeName(used + "/info/f.tmp.trashinfo")).path, QByteArray("walk/sub/f.tmp"));
    struct stat st;
    QCOMPARE(::lstat(S(used).c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QCOMPARE(st.st_uid, geteuid());
    if (expected != ".Trash-$uid")
        QVERIFY(!Exists(top + "/.Trash-" + uid));
    if (setup == "plain")
        QVERIFY(!Exists(top + "/.Trash/" + uid));
}

void TestCleanerTrash::deleteWalkThroughTrash()
{
    const QString folder = work + "/walk";
    QVERIFY(QDir().mkpath(folder + "/sub"));
    MakeFile(folder + "/a.tmp");
    MakeFile(folder + "/sub/b.tmp");
    MakeFile(folder + "/keep.txt");
    CFileCleaner cleaner;
    RunTrashWalk(cleaner, folder);
    QCOMPARE(cleaner.Report().deleteCounters.found, 2);
    QCOMPARE(cleaner.Report().deleteCounters.failed, 0);
    QVERIFY(Exists(trash + "/files/a.tmp"));
    QVERIFY(Exists(trash + "/files/b.tmp"));
    QVERIFY(Exists(folder + "/keep.txt"));
}

// The race of a temporary-folder cleaner: while the walk moves the matches
// of ticked/work to the trash, another thread keeps swapping that folder for
// a link to a folder outside and back. Files outside share the first names
// inside, so a move that goes by path takes them. KORVEX_SWAP_FILES sets the
// number of files inside (a tenth of it lies outside).
void TestCleanerTrash::linkSwapDuringTrashWalk()
{
    const int inside =
        qEnvironmentVariableIsSet("KORVEX_SWAP_FILES") ? qEnvironmentVariableIntValue("KORVEX_SWAP_FILES") : 3000;
    const int outsideCount = inside / 10;
    const QString ticked = work + "/swap";
    const std::string folder = S(ticked + "/work");
    const std::string parked = S(ticked + "/parked");
    const std::string outside = S(work + "/outside");
    QVERIFY(QDir().mkpath(ticked + "/work"));
    QVERIFY(QDir().mkpath(work + "/outside"));
    for (int i = 0; i < inside; ++i) {
        const std::string name = "/f" + std::to_string(100000 + i) + ".tmp";
        for (const std::string* dir : {&folder, &outside}) {
            if (dir == &outside && i >= outsideCount)
                continue;
            const int fd = ::open((*dir + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
    }
    const int trashedBefore = QDir(trash + "/files").entryList(QDir::Files | QDir::System).size();

    // The swapping starts once the walk holds the folder open: the first
    // removal says so.
    std::atomic<bool> walkInside{false}, stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!walkInside && !stop)
            std::this_thread::yield();
        while (!stop) {
            if (::rename(folder.c_str(), parked.c_str()) != 0)
                break;
            const bool linked = ::symlink(outside.c_str(), folder.c_str()) == 0;
            ++swaps;
            std::this_thread::yield();
            if (linked)
                ::unlink(folder.c_str());
            if (::rename(parked.c_str(), folder.c_str()) != 0)
                break;
        }
    });
    CFileCleaner cleaner;
    CleanerRequest request;
    request.dirs = {S(ticked)};
    request.matchText = "*.tmp";
    request.mode = CLEAN_DELETE;
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    const CleanerRemoveProc removal = TrashRemoval();
    request.removeFile = [&](const CleanerTarget& target, std::string& reason) {
        walkInside = true;
        return removal(target, reason);
    };
    const bool started = cleaner.Start(std::move(request));
    cleaner.Join();
    stop = true;
    swapper.join();
    QVERIFY(started);
    QVERIFY(!QFileInfo(ticked + "/work").isSymLink());
    if (!Exists(ticked + "/work"))
        QCOMPARE(::rename(parked.c_str(), folder.c_str()), 0);

    // Nothing outside moved; everything inside is in one place or the other.
    const int leftOutside = QDir(work + "/outside").entryList(QDir::Files).size();
    const int leftInside = QDir(ticked + "/work").entryList(QDir::Files).size();
    const int trashed = QDir(trash + "/files").entryList(QDir::Files | QDir::System).size() - trashedBefore;
    qInfo("%d files inside, %d outside, %d swaps: %d moved, %d stayed inside, %d of %d outside moved", inside,
          outsideCount, swaps.load(), trashed, leftInside, outsideCount - leftOutside, outsideCount);
    QCOMPARE(leftOutside, outsideCount);
    QVERIFY(swaps.load() > 0);
    QVERIFY(trashed > 0);
    QCOMPARE(trashed + leftInside, inside);
    QCOMPARE(cleaner.Report().deleteCounters.found, inside);
    QCOMPARE(cleaner.Report().deleteCounters.failed, leftInside);
}

// A walk never enters a trash folder the mover would use, in any mode: the
// earlier deletions in it (files and records) stay as they were, so the
// desktop can still list and restore them; the folder is counted as not
// listed. Kinds: the home trash; a file system's $topdir/.Trash-$uid and
// $topdir/.Trash/$uid (shared, with the sticky bit; without it, it is no
// trash and is walked); a trash made by this very walk, before the walk
// lists its folder; a chosen folder inside a trash, or a trash itself.
// clang-format off
void TestCleanerTrash::walkNeverEntersTrash_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("toTrash");
    const int search = CLEAN_SEARCH, del = CLEAN_DELETE;
    QTest::newRow("home, search") << "home" << search << false;
    QTest::newRow("home, delete") << "home" << del << false;
    QTest::newRow("home, move to trash") << "home" << del << true;
    QTest::newRow("own, search") << "own" << search << false;
    QTest::newRow("own, delete") << "own" << del << false;
    QTest::newRow("own, move to trash") << "own" << del << true;
    QTest::newRow("shared, search") << "shared" << search << false;
    QTest::newRow("shared, delete") << "shared" << del << false;
    QTest::newRow("shared, move to trash") << "shared" << del << true;
    QTest::newRow("shared without sticky bit is walked") << "not sticky" << search << false;
    QTest::newRow("home trash made by this walk") << "home made" << del << true;
    QTest::newRow("own trash made by this walk") << "own made" << del << true;
    QTest::newRow("chosen inside a trash, search") << "inside" << search << false;
    QTest::newRow("chosen inside a trash, move to trash") << "inside" << del << true;
    QTest::newRow("chosen trash") << "itself" << del << false;
}
// clang-format on

void TestCleanerTrash::walkNeverEntersTrash()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, toTrash);
    const QString uid = QString::number(geteuid());
    const QString tag = QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
    QTemporaryDir own(work + "/never-XXXXXX");
    QVERIFY(own.isValid());
    QTemporaryDir disk("/dev/shm/korvex-never-XXXXXX");

    // Each row has a home trash of its own, through XDG_DATA_HOME, which
    // the real client reads too.
    const QString rowHome = own.path() + "/home";
    const QString rowTrash = rowHome + "/.local/share/Trash";
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    struct RestoreDataHome {
        QByteArray value;
        ~RestoreDataHome()
        {
            if (value.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", value);
        }
    } restore{savedDataHome};
    qputenv("XDG_DATA_HOME", QFile::encodeName(rowHome + "/.local/share"));

    // What the walk is asked to walk, the trash it must not enter, and the
    // trash folders it knows of (null: the real ones, of the row's home).
    std::vector<std::string> dirs;
    QString guarded, expectUnlisted, why = "a trash folder";
    std::vector<std::string> expectFound;
    CleanerTrashTest isTrash;
    std::unique_ptr<CTrashMover> mover;

    // An earlier deletion, made through a mover into trashFolder.
    auto earlierDeletion = [&](const QString& trashFolder) {
        const QString from = own.path() + "/earlier";
        QVERIFY(QDir().mkpath(from));
        MakeFile(from + "/earlier.tmp");
        QVERIFY(QDir().mkpath(trashFolder + "/files") && QDir().mkpath(trashFolder + "/info"));
        QVERIFY(QFile::rename(from + "/earlier.tmp", trashFolder + "/files/earlier-" + tag + ".tmp"));
        QFile info(trashFolder + "/info/earlier-" + tag + ".tmp.trashinfo");
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=" + QFile::encodeName(from).toPercentEncoding("/") + "/earlier.tmp\n" +
                   "DeletionDate=2020-01-02T03:04:05\n");
    };
    auto newMatch = [&](const QString& folder, const QString& name) {
        QVERIFY(QDir().mkpath(folder));
        MakeFile(folder + "/" + name);
        expectFound.push_back(S(folder + "/" + name));
    };

    if (kind == "home" || kind == "inside" || kind == "itself") {
        earlierDeletion(rowTrash);
        guarded = rowTrash;
        if (kind == "home") {
            // The home itself is ticked: it holds the trash and one new match.
            dirs = {S(rowHome)};
            newMatch(rowHome + "/docs", "new.tmp");
            expectUnlisted = rowTrash;
        } else {
            dirs = {S(kind == "inside" ? rowTrash + "/files" : rowTrash)};
            expectUnlisted = QString::fromStdString(dirs[0]);
            if (kind == "inside")
                why = "inside a trash folder";
        }
    } else if (kind == "own" || kind == "shared" || kind == "not sticky") {
        const QString top = own.path() + "/top";
        guarded = kind == "own" ? top + "/.Trash-" + uid : top + "/.Trash/" + uid;
        earlierDeletion(guarded);
        if (kind != "own")
            QCOMPARE(::chmod(S(top + "/.Trash").c_str(), kind == "shared" ? 01777 : 0777), 0);
        newMatch(top + "/docs", "new.tmp");
        dirs = {S(top)};
        TrashPlaces places{S(rowTrash), [top](dev_t, const std::string&) { return S(top); },
                           [top](dev_t) { return std::vector<std::string>{S(top)}; }};
        isTrash = TrashFolderTest(places);
        if (kind == "not sticky") { // both hold ".tmp" in their paths
            expectFound.push_back(S(guarded + "/files/earlier-" + tag + ".tmp"));
            expectFound.push_back(S(guarded + "/info/earlier-" + tag + ".tmp.trashinfo"));
        } else
            expectUnlisted = guarded;
    } else if (kind == "home made") {
        // No home trash yet: the walk's first move makes it; the second
        // folder, the home, holds it.
        newMatch(own.path() + "/first", "first.tmp");
        newMatch(rowHome + "/docs", "second.tmp");
        dirs = {S(own.path() + "/first"), S(rowHome)};
        expectUnlisted = rowTrash;
    } else if (kind == "own made") {
        // A file system other than the home's: the first move makes the
        // trash of the top folder, which the second folder is.
        if (!disk.isValid() || DeviceOf(disk.path()) == DeviceOf(home))
            QSKIP("no second file system in /dev/shm");
        const QString top = disk.path() + "/top";
        newMatch(disk.path() + "/first", "first.tmp");
        newMatch(top + "/docs", "second.tmp");
        dirs = {S(disk.path() + "/first"), S(top)};
        TrashPlaces places{S(rowTrash), [top](dev_t, const std::string&) { return S(top); },
                           [top](dev_t) { return std::vector<std::string>{S(top)}; }};
        mover = std::make_unique<CTrashMover>(places);
        isTrash = TrashFolderTest(places);
        expectUnlisted = top + "/.Trash-" + uid;
    }

    const Snapshot before = guarded.isEmpty() ? Snapshot() : Snap(guarded);
    bool listed = false;
    const bool homeTrash = guarded == rowTrash;
    const QStringList listBefore =
        homeTrash ? TrashList(QFileInfo(fixture->path()).canonicalFilePath(), listed) : QStringList();

    CFileCleaner cleaner;
    Reported reported;
    CleanerRequest request;
    request.dirs = dirs;
    request.matchText = "*.tmp";
    request.mode = mode;
    request.notify = &Reported::Proc;
    request.notifyContext = &reported;
    request.isTrash = isTrash ? isTrash : TrashFolderTest(TrashPlaces::Real());
    if (toTrash && mover) {
        std::shared_ptr<CTrashMover> shared = std::move(mover);
        request.removeFile = [shared](const CleanerTarget& t, std::string& reason) { return shared->Move(t, reason); };
    } else if (toTrash) {
        request.removeFile = TrashRemoval();
    }
    QVERIFY(cleaner.Start(std::move(request)));
    cleaner.Join();

    const CleanerReport& r = cleaner.Report();
    const CleanerCounters& c = mode == CLEAN_SEARCH ? r.searchCounters : r.deleteCounters;
    std::sort(expectFound.begin(), expectFound.end());
    std::sort(reported.files.begin(), reported.files.end());
    QCOMPARE(reported.files, expectFound);
    QCOMPARE(c.failed, 0);
    if (expectUnlisted.isEmpty()) {
        QCOMPARE(c.unlisted, 0);
    } else {
        QCOMPARE(c.unlisted, 1);
        QCOMPARE(QString::fromStdString(r.unlistedFolders.at(0).path), expectUnlisted);
        QCOMPARE(QString::fromStdString(r.unlistedFolders.at(0).why), why);
    }
    if (kind != "not sticky" && !guarded.isEmpty()) {
        // Every earlier entry as it was; new ones only from this walk's moves.
        const Snapshot after = Snap(guarded);
        for (const auto& entry : before) {
            QVERIFY2(after.count(entry.first), qPrintable(entry.first + " is gone"));
            QVERIFY2(after.at(entry.first) == entry.second, qPrintable(entry.first + " changed"));
        }
        if (!toTrash)
            QCOMPARE(after.size(), before.size());
    }
    // Every record of this walk names a place outside any trash.
    for (const QString& trashFolder : {rowTrash, expectUnlisted}) {
        for (const QString& entry : Entries(trashFolder + "/info")) {
            const QByteArray path =
                QByteArray::fromPercentEncoding(ReadInfo(QFile::encodeName(trashFolder + "/info/" + entry)).path);
            QVERIFY2(!path.contains("Trash"), path.constData());
        }
    }
    if (listed) {
        // The real client still lists each earlier deletion, and nothing from inside a trash.
        const QStringList listAfter = TrashList(QFileInfo(fixture->path()).canonicalFilePath(), listed);
        for (const QString& line : listBefore)
            QVERIFY2(listAfter.contains(line), qPrintable(line + " no longer listed"));
        for (const QString& line : listAfter)
            QVERIFY2(!line.contains("/Trash/"), qPrintable(line));
        if (toTrash) {
            for (const std::string& moved : expectFound) {
                const QString original = QString::fromStdString(moved);
                QVERIFY2(std::any_of(listAfter.begin(), listAfter.end(),
                                     [&](const QString& line) { return line.endsWith(" " + original); }),
                         qPrintable(original + " not listed"));
            }
        }
    } else if (homeTrash) {
        qInfo("trash-list is not installed: the real client's view is not checked");
    }
}

// A folder renamed to outside the ticked folder while the walk is inside it:
// the walk goes on in the folder it holds, and each record names where its
// file really was (where a restore puts it back), not where the walk first
// met the folder.
void TestCleanerTrash::recordWhereFileWas()
{
    const QString ticked = work + "/renamed/ticked";
    const QString away = work + "/renamed/away";
    QVERIFY(QDir().mkpath(ticked + "/inner"));
    const QStringList names{"r1.tmp", "r2.tmp", "r3.tmp"};
    for (const QString& name : names)
        MakeFile(ticked + "/inner/" + name);

    CFileCleaner cleaner;
    CleanerRequest request;
    request.dirs = {S(ticked)};
    request.matchText = "*.tmp";
    request.mode = CLEAN_DELETE;
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    const CleanerRemoveProc removal = TrashRemoval();
    bool renamed = false;
    request.removeFile = [&](const CleanerTarget& target, std::string& reason) {
        if (!renamed)
            renamed = ::rename(S(ticked + "/inner").c_str(), S(away).c_str()) == 0;
        return removal(target, reason);
    };
    QVERIFY(cleaner.Start(std::move(request)));
    cleaner.Join();
    QVERIFY(renamed);
    QCOMPARE(cleaner.Report().deleteCounters.found, 3);
    QCOMPARE(cleaner.Report().deleteCounters.failed, 0);
    for (const QString& name : names) {
        const TrashInfo info = ReadInfo(QFile::encodeName(trash + "/info/" + name + ".trashinfo"));
        QCOMPARE(QByteArray::fromPercentEncoding(info.path), QFile::encodeName(away + "/" + name));
        QCOMPARE(ReadRaw(QFile::encodeName(trash + "/files/" + name)), QByteArray("x"));
    }
}

// A home trash that cannot be made: the file stays, counted as not deleted,
// with the reason; nothing is written anywhere else.
void TestCleanerTrash::homeTrashUnusable()
{
    QVERIFY(QDir(trash).removeRecursively());
    MakeFile(trash); // a file where the folder should be
    const QString folder = work + "/blocked";
    QVERIFY(QDir().mkpath(folder));
    MakeFile(folder + "/c.tmp");

    CFileCleaner cleaner;
    RunTrashWalk(cleaner, folder);
    QCOMPARE(cleaner.Report().deleteCounters.found, 1);
    QCOMPARE(cleaner.Report().deleteCounters.failed, 1);
    QVERIFY(cleaner.Report().lastFileError != 0);
    QVERIFY(!cleaner.Report().lastFileReason.empty());
    QVERIFY(Exists(folder + "/c.tmp"));
    QVERIFY(!Exists(folder + "/files"));
    QVERIFY(!Exists(QDir::currentPath() + "/files/c.tmp"));
    QVERIFY(!Exists(fixture->path() + "/.Trash-" + QString::number(getuid()) + "/files/c.tmp"));
}

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !UseTestHome(dir))
        return 1;
    fixture = &dir;
    QCoreApplication app(argc, argv);
    TestCleanerTrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cleaner_trash.moc"
