// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The one thing a signal handler can reach: the write end of the current
// watcher's socket pair (-1: none). Signals are the process's, so this is
// too; the watcher sets it and puts the previous one back.
std::atomic<int> signalWriteEnd{-1};

void onTerminationSignal(int)
{
    const int saved = errno;
    const int fd = signalWriteEnd.load();
    if (fd >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &c, 1);
    }
    errno = saved;
}

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP}; // SIGHUP: the terminal that started Korvex was closed

void cancelDialog(QDialog* d)
{
    d->reject();
    // A dialog whose reject refuses still ends: the program is going.
    if (d->isVisible())
        d->done(QDialog::Rejected);
}

void cancelOpenWindows()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) {
            popup->hide();
            break;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            cancelDialog(d);
}
} // namespace

// Once termination is requested, a dialog, box or menu opened afterwards
// (say by a page whose box was just cancelled) is cancelled as soon as its
// own loop runs: a call made before that loop starts would leave it waiting
// for good.
class CTerminationWatcher::LateWindowCanceller : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show)
            return false;
        if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow()) {
            QPointer<QDialog> guard(d);
            QMetaObject::invokeMethod(
                d,
                [guard] {
                    if (guard && guard->isVisible())
                        cancelDialog(guard);
                },
                Qt::QueuedConnection);
        } else if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowType() == Qt::Popup) {
            QPointer<QWidget> guard(w);
            QMetaObject::invokeMethod(
                w,
                [guard] {
                    if (guard)
                        guard->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

CTerminationWatcher::CTerminationWatcher(std::function<void()> end) : endRun(std::move(end))
{
    if (!qApp)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipe) != 0) {
        pipe[0] = pipe[1] = -1;
    } else {
        notifier = new QSocketNotifier(pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            while (::read(pipe[0], buf, sizeof buf) > 0) {
            }
            RequestClose();
        });
        previousWriteEnd = signalWriteEnd.exchange(pipe[1]);
        struct sigaction sa = {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : kSignals)
            ::sigaction(sig, &sa, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(qApp))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { RequestClose(); });
}

CTerminationWatcher::~CTerminationWatcher()
{
    if (pipe[1] >= 0) {
        // A later signal goes to the watcher before this one; with none, the
        // handler stays and drops it (a default action now would end a
        // process that expects to be asked).
        signalWriteEnd.store(previousWriteEnd);
        delete notifier;
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
    Reset();
}

void CTerminationWatcher::RequestClose()
{
    requested = true;
    if (qApp && !canceller) {
        canceller = std::make_unique<LateWindowCanceller>();
        qApp->installEventFilter(canceller.get());
    }
    cancelOpenWindows();
    // The modal loops unwind first; the main window's run then ends and
    // closes the pages on its one way out.
    if (endRun)
        endRun();
}

void CTerminationWatcher::Reset()
{
    requested = false;
    canceller.reset(); // removes its event filter
}
