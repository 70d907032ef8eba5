// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings page: start at log-on, the hot key and which pages of the
// page table exist (a row with a settings box).
#include "app/PageTable.h"
#include "base/PageBase.h"

#include <map>
#include <string>

class CPageSet : public CPageBase {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/Help_Set.htm";

    // Its page boxes are the rows of pages that name one.
    CPageSet(const kx::AppContext& context, const PageTable& pages, QWidget* parent);

    // Check box states: start at log-on, the hot key, and each page's box
    // by its control id.
    int autoRun = 0, hotKey = 0;
    std::map<int, int> pageFlags;

    void UpdateData(bool save);
    void OnAutoRun();
    void OnHotKey();
    void OnPageFlag(int control);
    // Asks the application to end the run and start anew.
    void OnApply();

    static const char* const kHotKeyTakenText;
    static const char* const kHotKeyUnsupportedText;

protected:
    void OnInitDialog() override;

private:
    // Whether Alt+F5 can work on this desktop (the context's, which may
    // change before or after the page is built). Where it cannot, the hot
    // key box is disabled and a note beside it says why.
    void ShowHotKeyAvailability();
    const PageRow* RowOfBox(int control) const;

    PageTable pages;
};

// Writes or removes the start-at-log-on entry; false when that failed, with
// the system's reason in why.
bool SetAutoRun(bool on, std::string* why = nullptr);
