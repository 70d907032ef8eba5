// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a termination request reaches the application: SIGTERM, SIGINT and
// SIGHUP (through a socket pair read by a notifier on the main thread: the
// handler only writes a byte) and the session manager's commit request.
// On a request open modal dialogs, message boxes and menus are cancelled,
// any opened later is cancelled as soon as its own loop runs, and the
// owner's end-of-run callback is called.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class CTerminationWatcher : public QObject {
public:
    // Installs the handlers (a QApplication must exist); the previous ones
    // are put back when the watcher goes. endRun ends the main window's
    // run, as its close box does.
    explicit CTerminationWatcher(std::function<void()> endRun);
    ~CTerminationWatcher() override;
    CTerminationWatcher(const CTerminationWatcher&) = delete;
    CTerminationWatcher& operator=(const CTerminationWatcher&) = delete;

    void RequestClose();
    // A request came and has not been met yet.
    bool Requested() const { return requested; }
    // The request has been met: a later run starts afresh.
    void Reset();

private:
    class LateWindowCanceller;

    std::function<void()> endRun;
    bool requested = false;
    int pipe[2] = {-1, -1};
    int previousWriteEnd = -1;
    QSocketNotifier* notifier = nullptr;
    std::unique_ptr<LateWindowCanceller> canceller;
};
