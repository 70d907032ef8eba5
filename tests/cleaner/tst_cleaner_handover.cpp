// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the cleaner's worker and the window, without a
// display: rows in batches and in order, the end after the last row, nothing
// after a stop, a worker that a slow window holds up is let go by a stop.
#include "cleaner/CleanerHandover.h"
#include "cleaner/Trash.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <utility>

namespace {

std::string S(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

// Feeds the handover as a walk's worker would, without a walk.
void Found(CCleanerHandover& h, CleanerReport& report, const std::string& file)
{
    report.lastFile = file;
    report.lastFileSize = file.size();
    h.Receive(NOTIFY_FOUND, report);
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
    CleanerRequest request;
    request.dirs = {S(tmp.path())};
    request.matchText = "*.tmp";
    request.mode = CLEAN_SEARCH;
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    request.notify = &CCleanerHandover::Notify;
    request.notifyContext = &handover;
    handover.Begin(true);
    QVERIFY(cleaner.Start(std::move(request)));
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
    CleanerReport report;
    int32_t mode = 0;
    CleanerCounters counters;
    std::string path;
    QVERIFY(!handover.TakeProgress(mode, counters, path)); // nothing before a walk
    handover.Begin(false);
    for (int i = 1; i <= 3; ++i) {
        report.deleteCounters.allFiles = i;
        report.currentPath = "/d/" + std::to_string(i);
        handover.Receive(NOTIFY_DELETE_PROGRESS, report);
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
    CleanerReport report;
    handover.Begin(false);
    Found(handover, report, "/a.tmp");
    QVERIFY(handover.TakeRows().empty());
    handover.SetListRows(true);
    Found(handover, report, "/b.tmp");
    const std::vector<CleanerRow> rows = handover.TakeRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].file, std::string("/b.tmp"));
}

void TestCleanerHandover::nothingAfterStop()
{
    CCleanerHandover handover;
    CleanerReport report;
    int announced = 0;
    connect(&handover, &CCleanerHandover::rowsReady, this, [&] { ++announced; });
    connect(&handover, &CCleanerHandover::walkDone, this, [&] { ++announced; });
    handover.Begin(true);
    for (size_t i = 0; i < CCleanerHandover::kBatchRows; ++i)
        Found(handover, report, "/x" + std::to_string(i));
    handover.Receive(NOTIFY_SEARCH_PROGRESS, report);
    handover.Receive(NOTIFY_DONE, report);
    handover.Stop(); // before the window got to the queued announcements
    Found(handover, report, "/late");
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
    CleanerReport report;
    int done = 0;
    connect(&handover, &CCleanerHandover::walkDone, this, [&] { ++done; });
    handover.Begin(true);
    Found(handover, report, "/old");
    handover.Receive(NOTIFY_DONE, report);
    handover.Begin(true); // the old walk's end is still queued
    Found(handover, report, "/new");
    QCoreApplication::processEvents();
    QCOMPARE(done, 0);
    const std::vector<CleanerRow> rows = handover.TakeRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].file, std::string("/new"));
}

void TestCleanerHandover::failureReasonCarried()
{
    CCleanerHandover handover;
    CleanerReport report;
    handover.Begin(true);
    report.lastFile = "/k.tmp";
    report.lastFileError = EACCES;
    report.lastFileReason = "no trash here";
    handover.Receive(NOTIFY_DELETED, report);
    report.lastFile = "/ok.tmp";
    report.lastFileError = 0;
    report.lastFileReason.clear();
    handover.Receive(NOTIFY_DELETED, report);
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
        CleanerReport report;
        handover.Begin(true);
        std::atomic<size_t> rowsGiven{0};
        auto worker = std::async(std::launch::async, [&] {
            for (size_t i = 0; i <= CCleanerHandover::kMaxPendingRows; ++i) {
                rowsGiven = i + 1; // before the row: the last one is given while the queue is full
                Found(handover, report, "/f");
            }
        });
        // A slow machine (or a sanitizer) takes long to fill the queue; the
        // limit is reached once the row past it is being given.
        const QDeadlineTimer filling(60000);
        while (rowsGiven.load() <= CCleanerHandover::kMaxPendingRows && !filling.hasExpired())
            std::this_thread::sleep_for(1ms);
        if (rowsGiven.load() <= CCleanerHandover::kMaxPendingRows)
            handover.Stop(); // let it go before failing
        QCOMPARE(rowsGiven.load(), CCleanerHandover::kMaxPendingRows + 1);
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
