// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/CleanerHandover.h"

#include <utility>

// Carries a walk's news from the cleaner's worker to the window's thread, with one mutex guarding
// all shared state. The worker enters through Notify and Receive, which overwrite the progress,
// queue rows or post a signal. The window calls Begin before a walk, then TakeProgress and
// TakeRows while it runs, and Stop to cut it off. walkId tells walks apart, so a row or signal
// left from an earlier walk is dropped.
CCleanerHandover::CCleanerHandover(QObject* parent)
    : QObject(parent)
{
}

void CCleanerHandover::Begin(bool list)
{
    std::lock_guard<std::mutex> guard(lock);
    ++walkId;
    stopped = false;
    listRows = list;
    progressNew = false;
    batchAnnounced = false;
    rows.clear();
}

void CCleanerHandover::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopped = true;
        progressNew = false;
        // clear keeps the capacity, and shrink_to_fit asks for it back, since up to
        // kMaxPendingRows rows may have been queued.
        rows.clear();
        rows.shrink_to_fit();
    }
    // Wakes a worker held in Receive by a full queue, which then sees stopped and drops its row.
    taken.notify_all();
}

void CCleanerHandover::SetListRows(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    listRows = on;
}

bool CCleanerHandover::Stopped() const
{
    std::lock_guard<std::mutex> guard(lock);
    return stopped;
}

bool CCleanerHandover::TakeProgress(int32_t& outMode, CleanerCounters& outCounters, std::string& outPath)
{
    std::lock_guard<std::mutex> guard(lock);
    if (stopped || !progressNew)
        return false;
    // Each progress value is handed out once; on false the out parameters stay as they were.
    progressNew = false;
    outMode = mode;
    outCounters = counters;
    outPath = currentPath;
    return true;
}

std::vector<CleanerRow> CCleanerHandover::TakeRows()
{
    std::vector<CleanerRow> batch;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The swap empties the queue without copying rows under the lock, and clearing
        // batchAnnounced lets the next full batch be announced.
        batch.swap(rows);
        batchAnnounced = false;
    }
    taken.notify_all();
    return batch;
}

// Announces on the window's thread, unless that walk is over by then.
void CCleanerHandover::Post(void (CCleanerHandover::*signal)())
{
    const uint64_t walk = walkId; // under lock in the caller
    QMetaObject::invokeMethod(
        this,
        [this, walk, signal] {
            {
                // Checked on the window's thread when the event is delivered, as Stop or Begin may
                // have run since it was queued.
                std::lock_guard<std::mutex> guard(lock);
                if (stopped || walkId != walk)
                    return;
            }
            // Emitted with the lock released: a slot that calls TakeRows locks the same mutex,
            // which is not recursive.
            emit(this->*signal)();
        },
        Qt::QueuedConnection);
}

int32_t CCleanerHandover::Notify(uint32_t code, void* context, CFileCleaner* cleaner, void*)
{
    static_cast<CCleanerHandover*>(context)->Receive(code, cleaner->Report());
    return 1;
}

void CCleanerHandover::Receive(uint32_t code, const CleanerReport& report)
{
    std::unique_lock<std::mutex> guard(lock);
    if (stopped)
        return;
    switch (code) {
    case NOTIFY_SEARCH_PROGRESS:
    case NOTIFY_DELETE_PROGRESS: {
        const bool deleting = code == NOTIFY_DELETE_PROGRESS;
        mode = deleting ? CLEAN_DELETE : CLEAN_SEARCH;
        counters = deleting ? report.deleteCounters : report.searchCounters;
        currentPath.assign(report.currentPath);
        progressNew = true;
        break;
    }
    case NOTIFY_FOUND:
    case NOTIFY_DELETED: {
        if (!listRows)
            break;
        // The wait releases the lock, so Stop and Begin can both run meanwhile; comparing the
        // remembered id keeps an old row out of the new walk's list.
        const uint64_t walk = walkId;
        taken.wait(guard, [this, walk] { return stopped || walkId != walk || rows.size() < kMaxPendingRows; });
        if (stopped || walkId != walk)
            break;
        const bool deleted = code == NOTIFY_DELETED;
        rows.push_back({report.lastFile, report.lastFileSize, deleted ? report.lastFileError : 0,
                        deleted && report.lastFileError != 0 ? report.lastFileReason : std::string()});
        // The 256th row posts rowsReady, and later rows post nothing until TakeRows resets the
        // flag.
        if (!batchAnnounced && rows.size() >= kBatchRows) {
            batchAnnounced = true;
            Post(&CCleanerHandover::rowsReady);
        }
        break;
    }
    case NOTIFY_DONE: Post(&CCleanerHandover::walkDone); break;
    default:
        break;
    }
}
