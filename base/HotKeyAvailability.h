// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether Alt+F5 can work here, as the main window learns it: through an
// X11 grab or the desktop's shortcut portal; not, because another program
// holds the key; not at all on this desktop. The settings page shows it.
// Until told otherwise it is taken to work. Main thread only.
#include <QObject>

namespace kx {

class HotKeyAvailability : public QObject {
    Q_OBJECT
public:
    enum class State { Available, Taken, Unsupported };

    State Get() const { return state; }
    bool Available() const { return state == State::Available; }
    void Set(State s)
    {
        if (s == state)
            return;
        state = s;
        emit Changed(s);
    }

signals:
    void Changed(kx::HotKeyAvailability::State state);

private:
    State state = State::Available;
};

} // namespace kx
