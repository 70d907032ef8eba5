// Moving matches to the trash through GIO, in a home made for the test that
// has no ~/.local/share yet. The real home's trash is never touched: HOME is
// replaced before anything can read it.
#include "cleaner/FileCleaner.h"
#include "cleaner/Trash.h"
#include "tests/cleaner/TrashHome.h"

#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string S(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

bool Exists(const QString& path)
{
    struct stat st;
    return lstat(S(path).c_str(), &st) == 0;
}

// The Path= value of an info file, as written.
QByteArray InfoPath(const QString& infoFile)
{
    QFile f(infoFile);
    if (!f.open(QIODevice::ReadOnly))
        return "<no info file>";
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("Path="))
            return line.mid(5);
    return "<no Path= line>";
}

QTemporaryDir* fixture = nullptr;

} // namespace

class TestCleanerTrash : public QObject {
    Q_OBJECT
    CTrash gio;

private slots:
    void initTestCase();
    void trashedWithValidInfo_data();
    void trashedWithValidInfo();
    void missingFileNotMoved();
    void deleteWalkThroughTrash();
    void homeTrashUnusable(); // last: it spoils the home trash

private:
    QString home, work, trash;
};

void TestCleanerTrash::initTestCase()
{
    home = fixture->path() + "/home";
    work = fixture->path() + "/work";
    trash = home + "/.local/share/Trash";
    QCOMPARE(qEnvironmentVariable("HOME"), home);
    QVERIFY(!Exists(home + "/.local"));
    QVERIFY(QDir().mkpath(work));
}

void TestCleanerTrash::trashedWithValidInfo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("percent sign") << "100%.tmp";
    QTest::newRow("spaces") << "a name with  spaces.tmp";
    QTest::newRow("non-ASCII") << QString::fromUtf8("ñame-日本.tmp");
    QTest::newRow("newline") << "line\nbreak.tmp";
}

void TestCleanerTrash::trashedWithValidInfo()
{
    QFETCH(QString, name);
    const QString path = work + "/" + name;
    MakeFile(path);
    std::string reason;
    QCOMPARE(gio.Move(S(path), reason), 0);
    QVERIFY(!Exists(path));
    QVERIFY(Exists(trash + "/files/" + name));
    // Percent-encoded as freedesktop.org trash info files are: one line, no raw
    // space or "%", and it decodes to the original path.
    const QByteArray value = InfoPath(trash + "/info/" + name + ".trashinfo");
    QVERIFY2(!value.contains(' ') && !value.contains('\n'), value.constData());
    QCOMPARE(QByteArray::fromPercentEncoding(value), QFile::encodeName(path));
    // Nothing landed beside the process either (the fault of writing a trash
    // by hand relative to the working folder).
    QVERIFY(!Exists(QDir::currentPath() + "/files/" + name));
}

void TestCleanerTrash::missingFileNotMoved()
{
    std::string reason;
    QCOMPARE(gio.Move(S(work + "/not-there.tmp"), reason), ENOENT);
    QVERIFY(!reason.empty());
}

void TestCleanerTrash::deleteWalkThroughTrash()
{
    const QString folder = work + "/walk";
    QVERIFY(QDir().mkpath(folder + "/sub"));
    MakeFile(folder + "/a.tmp");
    MakeFile(folder + "/sub/b.tmp");
    MakeFile(folder + "/keep.txt");
    CFileCleaner cleaner;
    RunTrashWalk(cleaner, folder, gio);
    QCOMPARE(cleaner.deleteCounters.found, 2);
    QCOMPARE(cleaner.deleteCounters.failed, 0);
    QVERIFY(Exists(trash + "/files/a.tmp"));
    QVERIFY(Exists(trash + "/files/b.tmp"));
    QVERIFY(Exists(folder + "/keep.txt"));
}

// A home trash that cannot be made: the file stays, counted as not deleted,
// with GIO's reason; nothing is written anywhere else.
void TestCleanerTrash::homeTrashUnusable()
{
    QVERIFY(QDir(trash).removeRecursively());
    MakeFile(trash); // a file where the folder should be
    const QString folder = work + "/blocked";
    QVERIFY(QDir().mkpath(folder));
    MakeFile(folder + "/c.tmp");

    CFileCleaner cleaner;
    RunTrashWalk(cleaner, folder, gio);
    QCOMPARE(cleaner.deleteCounters.found, 1);
    QCOMPARE(cleaner.deleteCounters.failed, 1);
    QVERIFY(cleaner.lastFileError != 0);
    QVERIFY(!cleaner.lastFileReason.empty());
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
