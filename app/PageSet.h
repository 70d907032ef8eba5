#pragma once
// The settings page: start at log-on, the hot key and which tool pages exist.
#include "base/PageBase.h"

class CPageSet : public CPageBase {
    Q_OBJECT
public:
    CPageSet(const kx::AppContext& context, QWidget* parent);

    // Check box states, in control order 1059..1064.
    int autoRun = 0, hotKey = 0, timerPage = 0, hashPage = 0, deletePage = 0, mediaPage = 0;

    void UpdateData(bool save);
    void OnAutoRun();
    void OnHotKey();
    void OnPageFlag(int control);
    // Asks the application to end the run and start anew.
    void OnApply();

    // Whether Alt+F5 can work on this desktop (an X11 grab or the desktop's
    // shortcut portal). Where it cannot, the hot key box is disabled and a
    // note beside it says why. May come before or after the page is built.
    void SetHotKeyAvailable(bool available);
    bool HotKeyAvailable() const { return hotKeyAvailable; }

protected:
    void OnInitDialog() override;

private:
    void ShowHotKeyAvailability();
    bool hotKeyAvailable = true;
};

// Writes or removes the start-at-log-on entry; failures are silent.
void SetAutoRun(bool on);
