// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShowWatch.h"
#include "platform/DesktopWindow.h"
#include "platform/HotKey.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

CShowWatch::CShowWatch(QWidget& w) : window(w)
{
    checks.setInterval(kInterval);
    connect(&checks, &QTimer::timeout, this, &CShowWatch::Check);
}

void CShowWatch::Show()
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    // Left on another virtual desktop, it comes to the user's.
    kx::BringToCurrentDesktop(window.winId());
    window.raise();
    window.activateWindow();
    // Shown, the window has its QWindow; installing again only moves the
    // filter to the front.
    window.installEventFilter(this);
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(this);
    checksLeft = kChecks;
    seenUp = false;
    checks.start();
}

void CShowWatch::Check()
{
    if (--checksLeft < 0 || window.isHidden()) {
        checks.stop();
        return;
    }
    QWindow* w = window.windowHandle();
    const bool up = w && w->isExposed() && !window.isMinimized();
    if (!up && seenUp) {
        // It was up, so the window manager did show it: a minimise since is
        // the user's, even when the focus has not reached it yet.
        checks.stop();
        return;
    }
    seenUp = up;
    if (!up) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        kx::BringToCurrentDesktop(window.winId());
    } else if (window.isActiveWindow() || kx::WindowManagerActive(window.winId()) == 1) {
        // Shown and focused: from here on a minimise or another window's
        // focus is the user's. The window manager may have made it active
        // before Qt has heard of the focus; asking for it again then would
        // undo a minimise made in between.
        checks.stop();
        return;
    }
    window.raise();
    window.activateWindow();
}

bool CShowWatch::eventFilter(QObject* watched, QEvent* e)
{
    if (!checks.isActive())
        return false;
    switch (e->type()) {
    case QEvent::Expose:
        // Mapped and not minimised since the show: the window manager did
        // show it (the focus may still be on its way).
        if (watched == window.windowHandle() && window.windowHandle()->isExposed() && !window.isMinimized())
            seenUp = true;
        break;
    case QEvent::ActivationChange:
        // Up and focused: the show is done at once, so a minimise the user
        // makes right after it is not undone by the next check.
        if (watched == &window && window.isActiveWindow() && !window.isMinimized())
            checks.stop();
        break;
    case QEvent::WindowStateChange:
        // Minimised once it was up: the user's doing, not to be undone.
        if (watched == &window && seenUp && window.isMinimized())
            checks.stop();
        break;
    default: break;
    }
    return false;
}
