// Trash without GIO: the library is opened on the first trash, and when it
// cannot be, files stay where they are with a reason saying so. HOME is a
// folder of the test's, so a trash that worked by mistake would still not
// reach the real one.
#include "cleaner/FileCleaner.h"
#include "cleaner/Trash.h"
#include "tests/cleaner/TrashHome.h"

#include <QtTest>

#include <cerrno>

#include <dlfcn.h>

namespace {

const char kMissingGio[] = "libgio-korvex-test-missing.so.0";

bool Loaded(const char* library)
{
    void* h = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

QTemporaryDir* fixture = nullptr;
CTrash* trash = nullptr;

} // namespace

class TestCleanerTrashNoGio : public QObject {
    Q_OBJECT

private slots:
    void gioNotLinked();
    void fileStaysWithReason();
    void deleteWalkCountsFailures();
};

void TestCleanerTrashNoGio::gioNotLinked()
{
    QVERIFY2(!Loaded("libgio-2.0.so.0"), "GIO is loaded before any trash");
}

void TestCleanerTrashNoGio::fileStaysWithReason()
{
    const QString path = fixture->path() + "/keep me.tmp";
    MakeFile(path);
    // Twice: the failed load is remembered, not retried into another answer.
    for (int i = 0; i < 2; ++i) {
        std::string reason;
        QCOMPARE(trash->Move(QFile::encodeName(path).toStdString(), reason), ENOTSUP);
        QVERIFY2(reason.find("GIO could not be loaded") == 0, reason.c_str());
        QVERIFY2(reason.find(kMissingGio) != std::string::npos, reason.c_str());
        QVERIFY(QFile::exists(path));
    }
    QVERIFY(!QFile::exists(fixture->path() + "/home/.local/share/Trash"));
}

void TestCleanerTrashNoGio::deleteWalkCountsFailures()
{
    const QString folder = fixture->path() + "/walk";
    QVERIFY(QDir().mkpath(folder));
    MakeFile(folder + "/a.tmp");
    MakeFile(folder + "/b.tmp");
    CFileCleaner cleaner;
    RunTrashWalk(cleaner, folder, *trash);
    QCOMPARE(cleaner.deleteCounters.found, 2);
    QCOMPARE(cleaner.deleteCounters.failed, 2);
    QCOMPARE(cleaner.lastFileError, ENOTSUP);
    QVERIFY(cleaner.lastFileReason.find("GIO could not be loaded") == 0);
    QVERIFY(QFile::exists(folder + "/a.tmp"));
    QVERIFY(QFile::exists(folder + "/b.tmp"));
}

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !UseTestHome(dir))
        return 1;
    fixture = &dir;
    CTrash missing(kMissingGio);
    trash = &missing;
    QCoreApplication app(argc, argv);
    TestCleanerTrashNoGio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cleaner_trash_nogio.moc"
