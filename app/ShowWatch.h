// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a top-level window and sees that the window manager really shows
// it. A window manager may map it iconified (a state left from before it
// was hidden), leave it on another virtual desktop or refuse the first
// activation: for a while after a show the show is asserted again, until
// the window is up and focused. What the user does once it is up (a
// minimise, another window's focus) is theirs and left alone.
#include <QObject>
#include <QTimer>

class QWidget;

class CShowWatch : public QObject {
public:
    // window must outlive the watch; main thread only.
    explicit CShowWatch(QWidget& window);

    // Shows the window (not minimised, on the user's desktop, raised and
    // activated) and watches it: up to kChecks checks, kInterval ms apart.
    void Show();
    // Ends the watch: the window is being hidden, or the run ends.
    void Stop() { checks.stop(); }
    bool Watching() const { return checks.isActive(); }

    static constexpr int kChecks = 15;
    static constexpr int kInterval = 100;

protected:
    // The window's activation and state changes, and its QWindow's exposes.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Check();

    QWidget& window;
    QTimer checks;
    int checksLeft = 0;
    bool seenUp = false; // the window has been seen shown since the last Show
};
