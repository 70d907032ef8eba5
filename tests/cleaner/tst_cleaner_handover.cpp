// The hand-over between the cleaner's worker and the window, without a
// display: rows in batches and in order, the end after the last row, nothing
// after a stop, a worker that a slow window holds up is let go by a stop.
#include "cleaner/CleanerHandover.h"

#include <QtTest>

#include <chrono>
#include <future>
#include <set>

namespace {

std::string S(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

// Feeds the handover as a walk's worker would, without a walk.
void Found(CCleanerHandover& h, CFileCleaner& record, const std::string& file)
{
    record.lastFile = file;
    record.lastFileSize = file.size();
    CCleanerHandover::Notify(NOTIFY_FOUND, &h, &record, nullptr);
}

} // namespace

class TestCleanerHandover : public QObject {
    Q_OBJECT

private slots:
    void walkRowsInBatchesThenDone();
    void progressLatestOnce();
    void listOffNoRows();
    void nothingAfterStop();
    void newWalkDropsTheOld();
    void failureReasonCarried();
    void fullQueueWaitsUntilTakenOrStopped();
};

void TestCleanerHandover::walkRowsInBatchesThenDone()
{
    QTemporaryDir tmp;
    const int files = 3000;
    for (int i = 0; i < files; ++i) {
        QFile f(tmp.path() + QString("/f%1.tmp").arg(i, 5, 10, QChar('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    CCleanerHandover handover;
    std::vector<std::string> got;
    int batches = 0;
    bool done = false, rowsAfterDone = false;
    connect(&handover, &CCleanerHandover::rowsReady, this, [&] {
        rowsAfterDone |= done;
        ++batches;
        for (CleanerRow& r : handover.TakeRows())
            got.push_back(r.file);
    });
    connect(&handover, &CCleanerHandover::walkDone, this, [&] {
        for (CleanerRow& r : handover.TakeRows())
            got.push_back(r.file);
        done = true;
    });

    CFileCleaner cleaner;
    cleaner.dirs = {S(tmp.path())};
    cleaner.matchText = "*.tmp";
    cleaner.mode = CLEAN_SEARCH;
    cleaner.notify = &CCleanerHandover::Notify;
    cleaner.notifyContext = &handover;
    cleaner.state.store(CLEAN_RUNNING);
    handover.Begin(true);
    QVERIFY(cleaner.Start());
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    cleaner.Join();

    QCOMPARE(int(got.size()), files);
    std::set<std::string> unique(got.begin(), got.end());
    QCOMPARE(int(unique.size()), files);
    QVERIFY(!rowsAfterDone);
    // Announced per batch, never per row.
    QVERIFY2(batches <= files / int(CCleanerHandover::kBatchRows) + 1, qPrintable(QString::number(batches)));
}

void TestCleanerHandover::progressLatestOnce()
{
    CCleanerHandover handover;
    CFileCleaner record;
    int32_t mode = 0;
    CleanerCounters counters;
    std::string path;
    QVERIFY(!handover.TakeProgress(mode, counters, path)); // nothing before a walk
    handover.Begin(false);
    for (int i = 1; i <= 3; ++i) {
        record.deleteCounters.allFiles = i;
        record.currentPath = "/d/" + std::to_string(i);
        CCleanerHandover::Notify(NOTIFY_DELETE_PROGRESS, &handover, &record, nullptr);
    }
    QVERIFY(handover.TakeProgress(mode, counters, path));
    QCOMPARE(mode, int32_t(CLEAN_DELETE));
    QCOMPARE(counters.allFiles, 3);
    QCOMPARE(path, std::string("/d/3"));
    QVERIFY(!handover.TakeProgress(mode, counters, path)); // shown once
}

void TestCleanerHandover::listOffNoRows()
{
    CCleanerHandover handover;
    CFileCleaner record;
    handover.Begin(false);
    Found(handover, record, "/a.tmp");
    QVERIFY(handover.TakeRows().empty());
    handover.SetListRows(true);
    Found(handover, record, "/b.tmp");
    const std::vector<CleanerRow> rows = handover.TakeRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].file, std::string("/b.tmp"));
}

void TestCleanerHandover::nothingAfterStop()
{
    CCleanerHandover handover;
    CFileCleaner record;
    int announced = 0;
    connect(&handover, &CCleanerHandover::rowsReady, this, [&] { ++announced; });
    connect(&handover, &CCleanerHandover::walkDone, this, [&] { ++announced; });
    handover.Begin(true);
    for (size_t i = 0; i < CCleanerHandover::kBatchRows; ++i)
        Found(handover, record, "/x" + std::to_string(i));
    CCleanerHandover::Notify(NOTIFY_SEARCH_PROGRESS, &handover, &record, nullptr);
    CCleanerHandover::Notify(NOTIFY_DONE, &handover, &record, nullptr);
    handover.Stop(); // before the window got to the queued announcements
    Found(handover, record, "/late");
    QCoreApplication::processEvents();
    QCOMPARE(announced, 0);
    QVERIFY(handover.TakeRows().empty());
    int32_t mode;
    CleanerCounters counters;
    std::string path;
    QVERIFY(!handover.TakeProgress(mode, counters, path));
}

void TestCleanerHandover::newWalkDropsTheOld()
{
    CCleanerHandover handover;
    CFileCleaner record;
    int done = 0;
    connect(&handover, &CCleanerHandover::walkDone, this, [&] { ++done; });
    handover.Begin(true);
    Found(handover, record, "/old");
    CCleanerHandover::Notify(NOTIFY_DONE, &handover, &record, nullptr);
    handover.Begin(true); // the old walk's end is still queued
    Found(handover, record, "/new");
    QCoreApplication::processEvents();
    QCOMPARE(done, 0);
    const std::vector<CleanerRow> rows = handover.TakeRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].file, std::string("/new"));
}

void TestCleanerHandover::failureReasonCarried()
{
    CCleanerHandover handover;
    CFileCleaner record;
    handover.Begin(true);
    record.lastFile = "/k.tmp";
    record.lastFileError = EACCES;
    record.lastFileReason = "no trash here";
    CCleanerHandover::Notify(NOTIFY_DELETED, &handover, &record, nullptr);
    record.lastFile = "/ok.tmp";
    record.lastFileError = 0;
    record.lastFileReason.clear();
    CCleanerHandover::Notify(NOTIFY_DELETED, &handover, &record, nullptr);
    const std::vector<CleanerRow> rows = handover.TakeRows();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].error, EACCES);
    QCOMPARE(rows[0].reason, std::string("no trash here"));
    QCOMPARE(rows[1].error, 0);
}

// A window that takes nothing holds the worker at a bounded queue; a take or
// a stop lets it go. Bounded waits: the test fails, it does not hang.
void TestCleanerHandover::fullQueueWaitsUntilTakenOrStopped()
{
    using namespace std::chrono_literals;
    for (const bool byStop : {false, true}) {
        CCleanerHandover handover;
        CFileCleaner record;
        handover.Begin(true);
        auto worker = std::async(std::launch::async, [&] {
            for (size_t i = 0; i <= CCleanerHandover::kMaxPendingRows; ++i)
                Found(handover, record, "/f");
        });
        QVERIFY(worker.wait_for(300ms) == std::future_status::timeout); // held at the limit
        if (byStop) {
            handover.Stop();
        } else {
            QCOMPARE(handover.TakeRows().size(), CCleanerHandover::kMaxPendingRows);
        }
        const bool ended = worker.wait_for(10s) == std::future_status::ready;
        if (!ended)
            handover.Stop(); // let it go before failing
        QVERIFY(ended);
        QCOMPARE(handover.TakeRows().size(), size_t(byStop ? 0 : 1));
    }
}

QTEST_GUILESS_MAIN(TestCleanerHandover)
#include "tst_cleaner_handover.moc"
