// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between a cleaner's worker and the window showing its walk.
// The worker never waits for the window: progress is kept as its latest
// value, rows queue up and are taken in batches, the end is announced after
// the last row. Qt Core only, so tests drive it without a display.
#pragma once

#include "cleaner/FileCleaner.h"

#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CleanerRow {
    std::string file;
    uint64_t size = 0;
    int error = 0;      // delete walk: errno of a failed removal
    std::string reason; // with error: the removal's own words, when it had any
};

class CCleanerHandover : public QObject {
    Q_OBJECT
public:
    // rowsReady is announced once this many rows wait; fewer wait for a take.
    static constexpr size_t kBatchRows = 256;
    // The worker waits (until a take or a stop) while this many rows wait, so
    // a window that falls behind costs no unbounded memory.
    static constexpr size_t kMaxPendingRows = 50000;

    explicit CCleanerHandover(QObject* parent = nullptr);

    // Window thread. A new walk: what was left of an earlier one is dropped.
    void Begin(bool listRows);
    // Nothing of the walk reaches the window after this; a waiting worker
    // goes on. Also what the window calls when it has shown the end.
    void Stop();
    // "List filename" as the worker sees it from its next match on.
    void SetListRows(bool on);
    bool Stopped() const;

    // The latest progress not yet shown; false when there is none.
    bool TakeProgress(int32_t& mode, CleanerCounters& counters, std::string& currentPath);
    std::vector<CleanerRow> TakeRows();

    // The worker's notification (CleanerRequest::notify); context is this.
    // Passes the cleaner's report to Receive.
    static int32_t Notify(uint32_t code, void* context, CFileCleaner* cleaner, void* reserved);
    // Worker thread: takes what a notification with code says from report.
    void Receive(uint32_t code, const CleanerReport& report);

signals:
    void rowsReady(); // queued: a batch waits for TakeRows
    void walkDone();  // queued: the walk ended by itself; take the last rows

private:
    void Post(void (CCleanerHandover::*signal)());

    mutable std::mutex lock;
    std::condition_variable taken;
    uint64_t walkId = 0;
    bool stopped = true;
    bool listRows = false;
    bool progressNew = false;
    bool batchAnnounced = false;
    int32_t mode = 0;
    CleanerCounters counters;
    std::string currentPath;
    std::vector<CleanerRow> rows;
};
