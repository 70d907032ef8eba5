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

protected:
    void OnInitDialog() override;
};

// Writes or removes the start-at-log-on entry; failures are silent.
void SetAutoRun(bool on);
