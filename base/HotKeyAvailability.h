#pragma once
// Whether Alt+F5 can work on this desktop (an X11 grab or the desktop's
// shortcut portal), as the main window learns it; the settings page shows
// it. Until told otherwise it is taken to work. Main thread only.
#include <QObject>

namespace kx {

class HotKeyAvailability : public QObject {
    Q_OBJECT
public:
    bool Available() const { return available; }
    void Set(bool on)
    {
        if (on == available)
            return;
        available = on;
        emit Changed(on);
    }

signals:
    void Changed(bool available);

private:
    bool available = true;
};

} // namespace kx
