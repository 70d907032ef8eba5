#pragma once
// The settings page: start at log-on, the hot key and which tool pages exist.
#include "base/PageBase.h"

#include <string>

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

    // Whether Alt+F5 can work here: through an X11 grab or the desktop's
    // shortcut portal; not because another program holds the key; not at
    // all on this desktop. Where it cannot, the hot key box is disabled and
    // a note beside it says why. May come before or after the page is built.
    enum class HotKeyState { Available, Taken, Unsupported };
    void SetHotKeyState(HotKeyState state);
    void SetHotKeyAvailable(bool available)
    {
        SetHotKeyState(available ? HotKeyState::Available : HotKeyState::Unsupported);
    }
    bool HotKeyAvailable() const { return hotKeyState == HotKeyState::Available; }

    static const char* const kHotKeyTakenText;
    static const char* const kHotKeyUnsupportedText;

protected:
    void OnInitDialog() override;

private:
    void ShowHotKeyAvailability();
    HotKeyState hotKeyState = HotKeyState::Available;
};

// Writes or removes the start-at-log-on entry; false when that failed, with
// the system's reason in why.
bool SetAutoRun(bool on, std::string* why = nullptr);
