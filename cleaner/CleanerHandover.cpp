#include "cleaner/CleanerHandover.h"

#include <utility>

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
        rows.clear();
        rows.shrink_to_fit();
    }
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
                std::lock_guard<std::mutex> guard(lock);
                if (stopped || walkId != walk)
                    return;
            }
            emit(this->*signal)();
        },
        Qt::QueuedConnection);
}

int32_t CCleanerHandover::Notify(uint32_t code, void* context, CFileCleaner* cleaner, void*)
{
    auto* self = static_cast<CCleanerHandover*>(context);
    std::unique_lock<std::mutex> guard(self->lock);
    if (self->stopped)
        return 1;
    switch (code) {
    case NOTIFY_SEARCH_PROGRESS:
    case NOTIFY_DELETE_PROGRESS: {
        const bool deleting = code == NOTIFY_DELETE_PROGRESS;
        self->mode = deleting ? CLEAN_DELETE : CLEAN_SEARCH;
        self->counters = deleting ? cleaner->deleteCounters : cleaner->searchCounters;
        self->currentPath.assign(cleaner->currentPath);
        self->progressNew = true;
        break;
    }
    case NOTIFY_FOUND:
    case NOTIFY_DELETED: {
        if (!self->listRows)
            break;
        const uint64_t walk = self->walkId;
        self->taken.wait(guard, [self, walk] {
            return self->stopped || self->walkId != walk || self->rows.size() < kMaxPendingRows;
        });
        if (self->stopped || self->walkId != walk)
            break;
        const bool deleted = code == NOTIFY_DELETED;
        self->rows.push_back({cleaner->lastFile, cleaner->lastFileSize, deleted ? cleaner->lastFileError : 0,
                              deleted && cleaner->lastFileError != 0 ? cleaner->lastFileReason : std::string()});
        if (!self->batchAnnounced && self->rows.size() >= kBatchRows) {
            self->batchAnnounced = true;
            self->Post(&CCleanerHandover::rowsReady);
        }
        break;
    }
    case NOTIFY_DONE:
        self->Post(&CCleanerHandover::walkDone);
        break;
    default:
        break;
    }
    return 1;
}
