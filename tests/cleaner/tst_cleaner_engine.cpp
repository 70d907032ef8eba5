// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The search and delete engine on real folders inside a temporary folder.
#include "cleaner/FileCleaner.h"
#include "cleaner/MatchPattern.h"
#include "cleaner/Trash.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct Event {
    uint32_t code;
    std::string lastFile;
    uint64_t lastFileSize;
    int lastFileError;
    std::string currentPath;
    std::string lastFileReason;
};

// Collects what the worker reports. The test thread only reads it after
// Join(), so no lock is needed. stopWhen, when set, is asked after each
// notification whether to request a stop, as the page does from its thread.
struct Recorder {
    std::vector<Event> events;
    std::function<bool(const CFileCleaner&)> stopWhen;
    bool stopRequested = false;
    int workerPriority = 0;

    static int32_t Proc(uint32_t code, void* context, CFileCleaner* cleaner, void* reserved)
    {
        auto* self = static_cast<Recorder*>(context);
        if (reserved != nullptr)
            qFatal("reserved must be null");
        const CleanerReport& r = cleaner->Report();
        self->events.push_back({code, r.lastFile, r.lastFileSize, r.lastFileError, r.currentPath, r.lastFileReason});
        self->workerPriority = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (!self->stopRequested && self->stopWhen && self->stopWhen(*cleaner)) {
            self->stopRequested = true;
            cleaner->RequestStop();
        }
        return 1;
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.code == code;
        return n;
    }
    std::set<std::string> Files(uint32_t code) const
    {
        std::set<std::string> files;
        for (const Event& e : events)
            if (e.code == code)
                files.insert(e.lastFile);
        return files;
    }
};

void RunWalk(CFileCleaner& cleaner, Recorder& recorder, int32_t mode, const std::vector<std::string>& dirs,
             const std::string& matchText, CleanerRemoveProc removeFile = CleanerRemoveProc())
{
    CleanerRequest request;
    request.dirs = dirs;
    request.matchText = matchText;
    request.mode = mode;
    request.notify = &Recorder::Proc;
    request.notifyContext = &recorder;
    request.removeFile = std::move(removeFile);
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    QVERIFY(cleaner.Start(std::move(request)));
    cleaner.Join();
    QVERIFY(cleaner.WorkerEnded());
}

void MakeFile(const QString& path, qint64 size = 0)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    if (size > 0)
        QVERIFY(f.resize(size)); // sparse: only the length is asked for
}

std::string S(const QString& s)
{
    return s.toStdString();
}

bool Exists(const QString& path)
{
    struct stat st;
    return lstat(path.toLocal8Bit().constData(), &st) == 0;
}

int OpenDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// Runs fn with standard output sent to a file and returns what it wrote.
QByteArray CaptureStdout(const std::function<void()>& fn)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot open capture file";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    fn();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

// Mounts made by this test program stay in a mount namespace of its own, so
// none is left on the machine should it end early. Empty, or why it cannot.
QString PrivateMounts()
{
    static QString why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QString("cannot mount here: unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QString("cannot mount here: private mounts: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return why;
}

// A bind mount, undone (detached) when it goes.
struct BindMount {
    QByteArray target;
    int error = 0;
    BindMount(const QString& from, const QString& to) : target(QFile::encodeName(to))
    {
        if (::mount(QFile::encodeName(from).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            error = errno;
    }
    ~BindMount()
    {
        if (error == 0)
            ::umount2(target.constData(), MNT_DETACH);
    }
};

} // namespace

class TestCleanerEngine : public QObject {
    Q_OBJECT

private slots:
    void searchCountsAndReports();
    void deleteRemovesMatchesOnly();
    void removeNestedDirs_data();
    void removeNestedDirs();
    void nestedAndRepeatedDirsWalk();
    void fileMatchingTwoPatternsCountedOnce();
    void sparseFileFullSize();
    void stopInsideDeepTree_data();
    void stopInsideDeepTree();
    void stopBeforeWalkBegins();
    void destroyDuringWalk();
    void refusedWithoutTrashTest();
    void missingAndEmptyFolders();
    void symbolicLinksNeverFollowed();
    void removalFailureReported();
    void folderSwappedForLinkMidWalk();
    void siblingSwappedForLinkBeforeEntered();
    void folderMountedInsideItself_data();
    void folderMountedInsideItself();
    void workerLowersItsPriority();
    void treeDeeperThanFileLimit_data();
    void treeDeeperThanFileLimit();
};

void TestCleanerEngine::searchCountsAndReports()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    MakeFile(root + "/a.tmp", 3);
    MakeFile(root + "/b.txt", 5);
    MakeFile(root + "/sub/c.TMP", 7);
    MakeFile(root + "/sub/deeper/d.tmp", 11);
    MakeFile(root + "/Logs.tmp/readme.txt", 13);
    MakeFile(root + "/.hidden/e.tmp", 17);
    QVERIFY(QDir().mkpath(root + "/empty"));

    CFileCleaner cleaner;
    Recorder rec;
    // A trailing "/" on a chosen folder must not double the separator.
    RunWalk(cleaner, rec, CLEAN_SEARCH, {S(root) + "/"}, "*.tmp");

    const CleanerCounters& c = cleaner.Report().searchCounters;
    QCOMPARE(c.allFiles, 6);
    QCOMPARE(c.folders, 5); // sub, deeper, Logs.tmp, .hidden, empty; the chosen one is not counted
    QCOMPARE(c.found, 5);
    QCOMPARE(c.foundSize, uint64_t(3 + 7 + 11 + 13 + 17));
    QCOMPARE(cleaner.Report().deleteCounters.allFiles, 0);
    QCOMPARE(cleaner.State(), CLEAN_FINISHED);

    const std::set<std::string> expected = {S(root + "/a.tmp"), S(root + "/sub/c.TMP"), S(root + "/sub/deeper/d.tmp"),
                                            S(root + "/Logs.tmp/readme.txt"), S(root + "/.hidden/e.tmp")};
    QCOMPARE(rec.Files(NOTIFY_FOUND), expected);
    QCOMPARE(rec.Count(NOTIFY_FOUND), 5);
    QCOMPARE(rec.Count(NOTIFY_SEARCH_PROGRESS), c.allFiles + c.folders);
    QCOMPARE(rec.Count(NOTIFY_DELETED) + rec.Count(NOTIFY_DELETE_PROGRESS), 0);
    QCOMPARE(rec.Count(NOTIFY_DONE), 1);
    QCOMPARE(rec.events.back().code, uint32_t(NOTIFY_DONE));
    for (const Event& e : rec.events) {
        if (e.code == NOTIFY_FOUND) {
            QCOMPARE(e.currentPath, e.lastFile);
            QCOMPARE(e.lastFileSize, uint64_t(QFileInfo(QString::fromStdString(e.lastFile)).size()));
        }
    }
    QVERIFY(Exists(root + "/a.tmp")); // a search deletes nothing
}

void TestCleanerEngine::deleteRemovesMatchesOnly()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    MakeFile(root + "/a.tmp", 3);
    MakeFile(root + "/b.txt", 5);
    MakeFile(root + "/sub/c.bak", 7);
    MakeFile(root + "/sub/readonly.tmp", 1);
    QVERIFY(QFile::setPermissions(root + "/sub/readonly.tmp", QFile::ReadOwner));

    CFileCleaner cleaner;
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_DELETE, {S(root)}, "*.tmp; *.bak");

    const CleanerCounters& c = cleaner.Report().deleteCounters;
    QCOMPARE(c.allFiles, 4);
    QCOMPARE(c.folders, 1);
    QCOMPARE(c.found, 3);
    QCOMPARE(c.failed, 0);
    QCOMPARE(c.foundSize, uint64_t(11));
    QCOMPARE(cleaner.Report().searchCounters.found, 0);
    QCOMPARE(rec.Count(NOTIFY_DELETED), 3);
    QCOMPARE(rec.Count(NOTIFY_DELETE_PROGRESS), 5);
    QCOMPARE(rec.Count(NOTIFY_DONE), 1);
    QVERIFY(!Exists(root + "/a.tmp"));
    QVERIFY(!Exists(root + "/sub/c.bak"));
    QVERIFY(!Exists(root + "/sub/readonly.tmp"));
    QVERIFY(Exists(root + "/b.txt"));
    QVERIFY(Exists(root + "/sub")); // folders stay, even when emptied
    for (const Event& e : rec.events) {
        if (e.code == NOTIFY_DELETED) {
            QCOMPARE(e.lastFileError, 0);
            QCOMPARE(e.currentPath, e.lastFile);
        }
    }
}

void TestCleanerEngine::removeNestedDirs_data()
{
    using List = std::vector<std::string>;
    QTest::addColumn<List>("dirs");
    QTest::addColumn<List>("expected");
    QTest::newRow("child after parent") << List{"/a", "/a/b"} << List{"/a"};
    QTest::newRow("child before parent") << List{"/a/b/c", "/x", "/a"} << List{"/x", "/a"};
    QTest::newRow("prefix of a name only") << List{"/a", "/ab"} << List{"/a", "/ab"};
    QTest::newRow("same folder twice stays twice") << List{"/a", "/a"} << List{"/a", "/a"};
    QTest::newRow("root holds everything") << List{"/x", "/", "/y/z"} << List{"/"};
    QTest::newRow("root twice") << List{"/", "/"} << List{"/", "/"};
    QTest::newRow("same text deeper elsewhere is not nested") << List{"/x/a", "/y/x/a/c"} << List{"/x/a", "/y/x/a/c"};
    QTest::newRow("case counts") << List{"/A", "/a/b"} << List{"/A", "/a/b"};
}

// The folders of each row lie below a missing one, so the walk lists none of
// them but names each it tried, in order: those left once nested ones are
// dropped. (The root rows become a folder written with its "/".)
void TestCleanerEngine::removeNestedDirs()
{
    using List = std::vector<std::string>;
    QFETCH(List, dirs);
    QFETCH(List, expected);
    QTemporaryDir tmp;
    const std::string base = S(tmp.path()) + "/gone";
    for (std::string& d : dirs)
        d = base + d;
    for (std::string& d : expected)
        d = base + d;
    CFileCleaner cleaner;
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_SEARCH, dirs, "*");
    QCOMPARE(cleaner.Request().dirs, expected);
    List walked;
    for (const UnlistedFolder& f : cleaner.Report().unlistedFolders) {
        QCOMPARE(f.error, ENOENT);
        walked.push_back(f.path);
    }
    QCOMPARE(walked, expected);
    QCOMPARE(cleaner.Report().searchCounters.unlisted, int32_t(expected.size()));
}

void TestCleanerEngine::nestedAndRepeatedDirsWalk()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    MakeFile(root + "/a/x.tmp", 2);
    MakeFile(root + "/a/b/y.tmp", 3);
    MakeFile(root + "/ab/z.tmp", 4);

    CFileCleaner cleaner;
    Recorder nested;
    RunWalk(cleaner, nested, CLEAN_SEARCH, {S(root + "/a/b"), S(root + "/a"), S(root + "/ab")}, "*.tmp");
    QCOMPARE(cleaner.Request().dirs, (std::vector<std::string>{S(root + "/a"), S(root + "/ab")}));
    QCOMPARE(cleaner.Report().searchCounters.allFiles, 3);
    QCOMPARE(cleaner.Report().searchCounters.found, 3);
    QCOMPARE(nested.Count(NOTIFY_FOUND), 3);

    Recorder twice;
    RunWalk(cleaner, twice, CLEAN_SEARCH, {S(root + "/a"), S(root + "/a")}, "*.tmp");
    QCOMPARE(cleaner.Report().searchCounters.allFiles, 4);
    QCOMPARE(cleaner.Report().searchCounters.found, 4);
    QCOMPARE(cleaner.Report().searchCounters.foundSize, uint64_t(10));
    QCOMPARE(twice.Count(NOTIFY_FOUND), 4);
    QCOMPARE(twice.Count(NOTIFY_DONE), 1);
}

void TestCleanerEngine::fileMatchingTwoPatternsCountedOnce()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    MakeFile(root + "/a.tmp", 100);
    MakeFile(root + "/b.log", 1);

    const std::string matchText = "*.tmp;a.t*;/a.tmp";
    QCOMPARE(SplitPatterns(matchText).size(), size_t(3)); // three patterns, each matching a.tmp
    for (int32_t mode : {CLEAN_SEARCH, CLEAN_DELETE}) {
        CFileCleaner cleaner;
        Recorder rec;
        RunWalk(cleaner, rec, mode, {S(root)}, matchText);
        const CleanerReport& r = cleaner.Report();
        const CleanerCounters& c = mode == CLEAN_SEARCH ? r.searchCounters : r.deleteCounters;
        QCOMPARE(c.found, 1);
        QCOMPARE(c.foundSize, uint64_t(100));
        QCOMPARE(rec.Count(mode == CLEAN_SEARCH ? NOTIFY_FOUND : NOTIFY_DELETED), 1);
    }
    QVERIFY(!Exists(root + "/a.tmp"));
    QVERIFY(Exists(root + "/b.log"));
}

void TestCleanerEngine::sparseFileFullSize()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const qint64 fiveGiB = qint64(5) << 30;
    MakeFile(root + "/big.iso", fiveGiB);
    MakeFile(root + "/small.iso", 1);

    CFileCleaner cleaner;
    Recorder search;
    RunWalk(cleaner, search, CLEAN_SEARCH, {S(root)}, "big");
    QCOMPARE(cleaner.Report().searchCounters.foundSize, uint64_t(fiveGiB));
    QCOMPARE(cleaner.Report().lastFileSize, uint64_t(fiveGiB));

    Recorder del; // the same record, reused for the next walk
    RunWalk(cleaner, del, CLEAN_DELETE, {S(root)}, "*.iso");
    QCOMPARE(cleaner.Report().deleteCounters.foundSize, uint64_t(fiveGiB) + 1);
    QCOMPARE(cleaner.Report().searchCounters.foundSize, uint64_t(0));
    QVERIFY(!Exists(root + "/big.iso"));
}

void TestCleanerEngine::stopInsideDeepTree_data()
{
    QTest::addColumn<int32_t>("mode");
    QTest::newRow("search") << int32_t(CLEAN_SEARCH);
    QTest::newRow("delete") << int32_t(CLEAN_DELETE);
}

void TestCleanerEngine::stopInsideDeepTree()
{
    QFETCH(int32_t, mode);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // Two chains of 30 levels, three files per level.
    const int depth = 30;
    int total = 0;
    for (const char* chain : {"/left", "/right"}) {
        QString dir = root + chain;
        for (int level = 0; level < depth; ++level) {
            dir += QString("/d%1").arg(level);
            for (int f = 0; f < 3; ++f, ++total)
                MakeFile(dir + QString("/f%1.tmp").arg(f), 1);
        }
    }

    const int fdsBefore = OpenDescriptors();
    CFileCleaner cleaner;
    Recorder rec;
    rec.stopWhen = [](const CFileCleaner& c) { return c.Report().currentPath.find("/d20/") != std::string::npos; };
    RunWalk(cleaner, rec, mode, {S(root)}, "*.tmp");

    QVERIFY(rec.stopRequested);
    QCOMPARE(cleaner.State(), CLEAN_FINISHED);
    QCOMPARE(rec.Count(NOTIFY_DONE), 0);
    const CleanerCounters& c = mode == CLEAN_SEARCH ? cleaner.Report().searchCounters : cleaner.Report().deleteCounters;
    QVERIFY2(c.allFiles < total / 2 + 10, qPrintable(QString::number(c.allFiles)));
    QCOMPARE(OpenDescriptors(), fdsBefore); // every level closed its listing

    // After the request the walk finishes the entry in hand and goes no
    // further than the first entries of the levels below it.
    size_t stopAt = 0;
    for (size_t i = 0; i < rec.events.size(); ++i) {
        if (rec.events[i].currentPath.find("/d20/") != std::string::npos) {
            stopAt = i;
            break;
        }
    }
    QVERIFY(rec.events.size() - stopAt <= size_t(2 * depth));
}

// A stop asked right after Start mostly lands before the worker has begun:
// that walk ends silently, touching nothing. When the worker was first, the
// walk finishes the entry in hand and no more. Either way the stop is never
// lost: each notification waits (bounded) for it, so a walk that dropped it
// would run on to its end.
void TestCleanerEngine::stopBeforeWalkBegins()
{
    struct Held {
        std::vector<uint32_t> codes;
        bool gaveUp = false;
        static int32_t Proc(uint32_t code, void* context, CFileCleaner* cleaner, void*)
        {
            auto* self = static_cast<Held*>(context);
            self->codes.push_back(code);
            QDeadlineTimer deadline(5000);
            while (!self->gaveUp && cleaner->State() == CLEAN_RUNNING) {
                if (deadline.hasExpired())
                    self->gaveUp = true;
                usleep(200);
            }
            return 1;
        }
    };
    QTemporaryDir tmp;
    const QStringList files{tmp.path() + "/a.tmp", tmp.path() + "/b.tmp", tmp.path() + "/c.tmp"};
    CFileCleaner cleaner;
    int silent = 0;
    for (int run = 0; run < 20; ++run) {
        for (const QString& f : files) {
            if (!Exists(f))
                MakeFile(f, 1);
        }
        Held held;
        CleanerRequest request;
        request.dirs = {S(tmp.path())};
        request.matchText = "*.tmp";
        request.mode = CLEAN_DELETE;
        request.isTrash = TrashFolderTest(TrashPlaces::Real());
        request.notify = &Held::Proc;
        request.notifyContext = &held;
        QVERIFY(cleaner.Start(std::move(request)));
        cleaner.RequestStop();
        cleaner.Join();
        QVERIFY(!held.gaveUp);
        QCOMPARE(cleaner.State(), CLEAN_FINISHED);
        QVERIFY(std::find(held.codes.begin(), held.codes.end(), uint32_t(NOTIFY_DONE)) == held.codes.end());
        QVERIFY2(held.codes.size() <= 2, qPrintable(QString::number(held.codes.size())));
        const int left = int(std::count_if(files.begin(), files.end(), Exists));
        QCOMPARE(left, held.codes.empty() ? 3 : 3 - cleaner.Report().deleteCounters.found);
        QVERIFY(left >= 2);
        silent += held.codes.empty();
    }
    qInfo("%d of 20 stops landed before their walk began", silent);
    QVERIFY2(silent > 0, "no stop landed before its walk began");

    // A stop asked of a finished walk changes nothing.
    cleaner.RequestStop();
    QCOMPARE(cleaner.State(), CLEAN_FINISHED);
}

// A walk that could not tell a trash folder is not started: in delete mode
// it would remove the records of earlier deletions.
void TestCleanerEngine::refusedWithoutTrashTest()
{
    QTemporaryDir tmp;
    MakeFile(tmp.path() + "/a.tmp", 1);
    CFileCleaner cleaner;
    CleanerRequest request;
    request.dirs = {S(tmp.path())};
    request.matchText = "*.tmp";
    request.mode = CLEAN_DELETE;
    QVERIFY(!cleaner.Start(std::move(request)));
    QVERIFY(cleaner.WorkerEnded());
    QVERIFY(Exists(tmp.path() + "/a.tmp"));
}

void TestCleanerEngine::destroyDuringWalk()
{
    QTemporaryDir tmp;
    QString dir = tmp.path();
    for (int level = 0; level < 40; ++level) {
        dir += "/d";
        for (int f = 0; f < 20; ++f)
            MakeFile(dir + QString("/f%1").arg(f));
    }
    std::atomic<int> calls{0};
    {
        CFileCleaner cleaner;
        CleanerRequest request;
        request.dirs = {S(tmp.path())};
        request.matchText = "f";
        request.mode = CLEAN_SEARCH;
        request.isTrash = TrashFolderTest(TrashPlaces::Real());
        // The fifth notification holds the worker until the owner is being
        // destroyed, so the stop surely lands in the middle of the walk.
        request.notify = [](uint32_t, void* context, CFileCleaner* c, void*) -> int32_t {
            if (static_cast<std::atomic<int>*>(context)->fetch_add(1) == 4) {
                while (c->State() != CLEAN_STOP)
                    usleep(100);
            }
            return 1;
        };
        request.notifyContext = &calls;
        QVERIFY(cleaner.Start(std::move(request)));
        while (calls.load() < 5)
            usleep(100);
    } // the destructor stops the walk and joins its worker
    QVERIFY2(calls.load() <= 5 + 2 * 40, qPrintable(QString::number(calls.load())));
}

void TestCleanerEngine::missingAndEmptyFolders()
{
    QTemporaryDir tmp;
    const QString missing = tmp.path() + "/gone";
    QVERIFY(QDir().mkpath(tmp.path() + "/empty"));
    const QString empty = tmp.path() + "/empty";

    CFileCleaner cleaner;
    Recorder search;
    const QByteArray searchOut = CaptureStdout([&] {
        RunWalk(cleaner, search, CLEAN_SEARCH, {S(missing), S(empty)}, "*");
    });
    QCOMPARE(searchOut, QByteArray());
    QCOMPARE(search.events.size(), size_t(1));
    QCOMPARE(search.events[0].code, uint32_t(NOTIFY_DONE));
    QCOMPARE(cleaner.Report().searchCounters.folders + cleaner.Report().searchCounters.allFiles, 0);

    Recorder del;
    const QByteArray deleteOut = CaptureStdout([&] {
        RunWalk(cleaner, del, CLEAN_DELETE, {S(missing), S(empty)}, "*");
    });
    QCOMPARE(deleteOut, "path " + missing.toLocal8Bit() + "/*.* have no files.\n");
    QCOMPARE(del.events.size(), size_t(1));
    QCOMPARE(cleaner.State(), CLEAN_FINISHED);
}

void TestCleanerEngine::symbolicLinksNeverFollowed()
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + "/outside";
    const QString tree = tmp.path() + "/tree";
    MakeFile(outside + "/victim.tmp", 10);
    MakeFile(outside + "/inner/x.tmp", 10);
    MakeFile(tree + "/plain.tmp", 1);
    QVERIFY(QFile::link(outside, tree + "/folderlink.tmp"));
    QVERIFY(QFile::link(outside + "/victim.tmp", tree + "/filelink.tmp"));
    QVERIFY(QFile::link(outside + "/nothing", tree + "/dangling.tmp"));
    QVERIFY(QFile::link(tree, tree + "/loop")); // would never end if walked

    struct stat linkStat;
    QCOMPARE(lstat(S(tree + "/folderlink.tmp").c_str(), &linkStat), 0);

    CFileCleaner cleaner;
    Recorder search;
    RunWalk(cleaner, search, CLEAN_SEARCH, {S(tree)}, "*.tmp");
    QCOMPARE(cleaner.Report().searchCounters.folders, 0);
    QCOMPARE(cleaner.Report().searchCounters.allFiles, 5);
    QCOMPARE(cleaner.Report().searchCounters.found, 4);
    for (const Event& e : search.events) {
        if (e.code == NOTIFY_FOUND && e.lastFile == S(tree + "/folderlink.tmp"))
            QCOMPARE(e.lastFileSize, uint64_t(linkStat.st_size)); // the link's own size
    }

    Recorder del;
    RunWalk(cleaner, del, CLEAN_DELETE, {S(tree)}, "*.tmp");
    QCOMPARE(cleaner.Report().deleteCounters.found, 4);
    QCOMPARE(cleaner.Report().deleteCounters.failed, 0);
    QVERIFY(!Exists(tree + "/folderlink.tmp"));
    QVERIFY(!Exists(tree + "/filelink.tmp"));
    QVERIFY(!Exists(tree + "/dangling.tmp"));
    QVERIFY(!Exists(tree + "/plain.tmp"));
    QVERIFY(Exists(tree + "/loop"));
    QVERIFY(Exists(outside + "/victim.tmp"));
    QVERIFY(Exists(outside + "/inner/x.tmp"));
    QCOMPARE(QFileInfo(outside + "/victim.tmp").size(), qint64(10));
}

void TestCleanerEngine::removalFailureReported()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    MakeFile(root + "/a.tmp", 1);
    MakeFile(root + "/keep.tmp", 2);
    MakeFile(root + "/sub/b.tmp", 4);
    QVERIFY(QFile::setPermissions(root + "/keep.tmp", QFile::ReadOwner));

    CFileCleaner cleaner;
    std::vector<std::string> asked;
    const CleanerRemoveProc removal = [&asked](const CleanerTarget& target, std::string& reason) {
        asked.push_back(target.path);
        if (target.path.find("keep") != std::string::npos) {
            reason = "kept on purpose";
            return EACCES;
        }
        return UnlinkAt(target);
    };
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_DELETE, {S(root)}, "*.tmp", removal);

    const CleanerCounters& c = cleaner.Report().deleteCounters;
    QCOMPARE(c.found, 3);
    QCOMPARE(c.foundSize, uint64_t(7));
    QCOMPARE(c.failed, 1);
    QCOMPARE(asked.size(), size_t(3)); // one attempt each
    QVERIFY(Exists(root + "/keep.tmp"));
    struct stat keepStat;
    QCOMPARE(lstat(S(root + "/keep.tmp").c_str(), &keepStat), 0);
    QCOMPARE(keepStat.st_mode & 07777, mode_t(0400)); // the engine changes no mode
    QVERIFY(!Exists(root + "/a.tmp"));
    QVERIFY(!Exists(root + "/sub/b.tmp"));
    int failures = 0;
    for (const Event& e : rec.events) {
        if (e.code != NOTIFY_DELETED)
            continue;
        const bool isKeep = e.lastFile == S(root + "/keep.tmp");
        QCOMPARE(e.lastFileError, isKeep ? EACCES : 0);
        QCOMPARE(e.lastFileReason, std::string(isKeep ? "kept on purpose" : ""));
        failures += isKeep;
    }
    QCOMPARE(failures, 1);
}

// The temporary-folder cleaner race: while the walk is inside ticked/work,
// that folder is moved away and a link to another folder put in its place.
// Removals made by full path would now resolve through the link.
void TestCleanerEngine::folderSwappedForLinkMidWalk()
{
    QTemporaryDir tmp;
    const QString ticked = tmp.path() + "/ticked";
    const QString victim = tmp.path() + "/victim";
    const int files = 50;
    for (int i = 0; i < files; ++i) {
        const QString name = QString("/f%1.tmp").arg(i, 3, 10, QChar('0'));
        MakeFile(ticked + "/work" + name, 1);
        MakeFile(victim + name, 1);
    }

    CFileCleaner cleaner;
    int calls = 0;
    bool swapped = false;
    const CleanerRemoveProc removal = [&](const CleanerTarget& target, std::string&) {
        if (calls++ == 0) {
            swapped = ::rename(S(ticked + "/work").c_str(), S(ticked + "/moved").c_str()) == 0 &&
                      ::symlink(S(victim).c_str(), S(ticked + "/work").c_str()) == 0;
        }
        return UnlinkAt(target); // the default removal, after the swap
    };
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_DELETE, {S(ticked)}, "*.tmp", removal);
    QVERIFY(swapped);

    QCOMPARE(QDir(victim).entryList(QDir::Files).size(), files);
    QVERIFY(QFileInfo(ticked + "/work").isSymLink());
    // The walk went on in the folder it held, wherever that went.
    QCOMPARE(QDir(ticked + "/moved").entryList(QDir::Files).size(), 0);
    QCOMPARE(cleaner.Report().deleteCounters.failed, 0);
}

// The folders of ticked are all listed before the first is entered. While
// the walk is inside the first, every other one is swapped for a link to a
// folder outside: the walk must refuse the link when it opens each of them
// (their listing still said "folder").
void TestCleanerEngine::siblingSwappedForLinkBeforeEntered()
{
    QTemporaryDir tmp;
    const QString ticked = tmp.path() + "/ticked";
    const QString victim = tmp.path() + "/victim";
    const QString parked = tmp.path() + "/parked";
    const QStringList siblings{"s1", "s2", "s3", "s4", "s5"};
    for (const QString& s : siblings) {
        MakeFile(ticked + "/" + s + "/" + s + ".tmp", 1);
        MakeFile(victim + "/" + s + ".tmp", 1);
    }
    QVERIFY(QDir().mkpath(parked));

    CFileCleaner cleaner;
    int swapped = 0;
    std::string first;
    const CleanerRemoveProc removal = [&](const CleanerTarget& target, std::string&) {
        if (first.empty()) {
            first = target.path;
            for (const QString& s : siblings) {
                const std::string folder = S(ticked + "/" + s);
                if (first.rfind(folder + "/", 0) == 0)
                    continue; // the one the walk is inside
                if (::rename(folder.c_str(), S(parked + "/" + s).c_str()) == 0 &&
                    ::symlink(S(victim).c_str(), folder.c_str()) == 0)
                    ++swapped;
            }
        }
        return UnlinkAt(target);
    };
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_DELETE, {S(ticked)}, "*.tmp", removal);
    QCOMPARE(swapped, siblings.size() - 1);

    QCOMPARE(QDir(victim).entryList(QDir::Files).size(), siblings.size()); // nothing reached through a link
    const CleanerReport& r = cleaner.Report();
    QCOMPARE(r.deleteCounters.found, 1);
    QCOMPARE(r.deleteCounters.unlisted, int32_t(swapped));
    for (const UnlistedFolder& f : r.unlistedFolders)
        QVERIFY2(f.error == ENOTDIR || f.error == ELOOP, std::strerror(f.error)); // what a refused link gives
}

// A folder bind-mounted inside itself: the walk does not enter the mount
// (it is the folder it is already inside, by device and inode) and names it
// as not listed; each file is found once, and a move to the trash never
// reaches a file through the mount (which would make a trash inside the
// ticked folder, the mount's own).
// clang-format off
void TestCleanerEngine::folderMountedInsideItself_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("toTrash");
    QTest::newRow("search") << int(CLEAN_SEARCH) << false;
    QTest::newRow("delete") << int(CLEAN_DELETE) << false;
    QTest::newRow("move to trash") << int(CLEAN_DELETE) << true;
}
// clang-format on

void TestCleanerEngine::folderMountedInsideItself()
{
    QFETCH(int, mode);
    QFETCH(bool, toTrash);
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/root";
    MakeFile(root + "/a.tmp", 1);
    MakeFile(root + "/sub/b.tmp", 2);
    QVERIFY(QDir().mkpath(root + "/sub/loop"));
    const QString why = PrivateMounts();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const BindMount loop(root, root + "/sub/loop");
    if (loop.error)
        QSKIP(qPrintable(QString("cannot mount here: bind mount: %1").arg(strerror(loop.error))));
    QVERIFY(Exists(root + "/sub/loop/sub/b.tmp"));

    // The trash of this row is the test's own.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + "/data"));
    CFileCleaner cleaner;
    Recorder rec;
    RunWalk(cleaner, rec, mode, {S(root)}, "*.tmp", toTrash ? TrashRemoval() : CleanerRemoveProc());
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);

    const CleanerReport& r = cleaner.Report();
    const CleanerCounters& c = mode == CLEAN_SEARCH ? r.searchCounters : r.deleteCounters;
    QCOMPARE(c.allFiles, 2);
    QCOMPARE(c.found, 2);
    QCOMPARE(c.failed, 0);
    QCOMPARE(c.unlisted, 1);
    QCOMPARE(r.unlistedFolders.size(), size_t(1));
    QCOMPARE(r.unlistedFolders[0].path, S(root + "/sub/loop"));
    QCOMPARE(r.unlistedFolders[0].error, ELOOP);
    QVERIFY2(r.unlistedFolders[0].why.find(S(root)) != std::string::npos, r.unlistedFolders[0].why.c_str());
    const std::set<std::string> expected{S(root + "/a.tmp"), S(root + "/sub/b.tmp")};
    QCOMPARE(rec.Files(mode == CLEAN_SEARCH ? NOTIFY_FOUND : NOTIFY_DELETED), expected);
    QCOMPARE(Exists(root + "/a.tmp"), mode == CLEAN_SEARCH);
    QVERIFY(!Exists(root + "/.Trash-" + QString::number(geteuid())));
    if (toTrash) {
        QVERIFY(Exists(tmp.path() + "/data/Trash/files/a.tmp"));
        QVERIFY(Exists(tmp.path() + "/data/Trash/files/b.tmp"));
    }
}

void TestCleanerEngine::workerLowersItsPriority()
{
    QTemporaryDir tmp;
    MakeFile(tmp.path() + "/a", 1);
    errno = 0;
    const int mine = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    QCOMPARE(errno, 0);
    if (mine >= 19)
        QSKIP("already at the lowest priority");
    CFileCleaner cleaner;
    Recorder rec;
    RunWalk(cleaner, rec, CLEAN_SEARCH, {S(tmp.path())}, "a");
    QVERIFY(!rec.events.empty());
    QVERIFY2(rec.workerPriority > mine, qPrintable(QString("%1 vs %2").arg(rec.workerPriority).arg(mine)));
    QCOMPARE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mine); // only its own thread
}

// The walk holds one folder open per level. Below a soft limit of open
// files smaller than the depth, the folders it cannot open are counted and
// named with the reason, in both walks; with the limit raised to the hard
// one, as the program does at start, the whole tree is walked.
void TestCleanerEngine::treeDeeperThanFileLimit_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("search") << int(CLEAN_SEARCH);
    QTest::newRow("delete") << int(CLEAN_DELETE);
}

void TestCleanerEngine::treeDeeperThanFileLimit()
{
    QFETCH(int, mode);
    const int depth = 300;
    QTemporaryDir tmp;
    // d/d/d/... with one match at each level, made relative to each level
    // so no path grows long.
    int fd = ::open(S(tmp.path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    for (int level = 0; level < depth; ++level) {
        const int file = ::openat(fd, "f.tmp", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        ::close(file);
        QCOMPARE(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        QVERIFY(fd >= 0);
    }
    ::close(fd);

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    struct rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 40);
    QVERIFY(low.rlim_cur < static_cast<rlim_t>(depth));
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);

    CFileCleaner cleaner;
    Recorder rec;
    QByteArray out = CaptureStdout([&] { RunWalk(cleaner, rec, mode, {S(tmp.path())}, "*.tmp"); });
    const CleanerReport& r = cleaner.Report(); // the same report through the next walk
    const CleanerCounters& c = mode == CLEAN_SEARCH ? r.searchCounters : r.deleteCounters;
    QVERIFY2(c.found > 0 && c.found < depth, qPrintable(QString::number(c.found)));
    QCOMPARE(c.unlisted, 1); // the one level it could not open; the rest was never reached
    QCOMPARE(r.unlistedFolders.size(), size_t(1));
    QCOMPARE(r.unlistedFolders[0].error, EMFILE);
    // The level below the last one walked, which is counted as a folder.
    const std::string failed = r.unlistedFolders[0].path;
    QCOMPARE(failed, S(tmp.path()) + QString("/d").repeated(c.found).toStdString());
    QCOMPARE(c.folders, c.found);
    const int firstFound = c.found;
    QCOMPARE(out, mode == CLEAN_DELETE ? "path " + QByteArray::fromStdString(failed) + "/*.* have no files.\n"
                                       : QByteArray());

    // Raised to the hard limit, the same walk reaches every level.
    const long raised = RaiseOpenFileLimit();
    struct rlimit now;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &now), 0);
    QCOMPARE(now.rlim_cur, saved.rlim_max);
    QCOMPARE(raised, now.rlim_cur == RLIM_INFINITY ? -1L : static_cast<long>(now.rlim_cur));
    if (now.rlim_cur != RLIM_INFINITY && now.rlim_cur < static_cast<rlim_t>(OpenDescriptors() + depth + 10))
        QSKIP("the hard limit of open files is below the depth of the tree");
    Recorder again;
    RunWalk(cleaner, again, mode, {S(tmp.path())}, "*.tmp");
    QCOMPARE(c.found, mode == CLEAN_DELETE ? depth - firstFound : depth); // a delete left the rest
    QCOMPARE(c.folders, depth);
    QCOMPARE(c.unlisted, 0);
    QVERIFY(r.unlistedFolders.empty());
}

QTEST_APPLESS_MAIN(TestCleanerEngine)
#include "tst_cleaner_engine.moc"
