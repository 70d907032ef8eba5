// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm clock page's three modal dialogs. Each exchanges its members
// with its controls when it opens and when OK is pressed; the page reads the
// members back after IDOK.
#include "base/PageBase.h"
#include "clock/AlarmItem.h"
#include "media/MediaControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// "Select timezone": the 143 cities, line kDefaultCityRow selected on opening.
class CDlgTimeZoneSet : public CModalDialog {
    Q_OBJECT
public:
    // utc: the moment whose zone offsets the "GMT" parts show.
    CDlgTimeZoneSet(QWidget* parent, const kx::Services& services, std::int64_t utc);
    int selIndex = -1; // 0-based line, -1 when none

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::int64_t utc;
};

// "Set Alarm Time".
class CDlgAlarmSet : public CModalDialog {
    Q_OBJECT
public:
    CDlgAlarmSet(QWidget* parent, const kx::Services& services, kx::MediaControlFactory media);
    ~CDlgAlarmSet() override;

    // OK warns in a message box (no sound file, or one the player cannot
    // play) and still ends with IDOK.
    kx::AlarmDialogValues values;

    void UpdateData(bool save);
    void OnBrowse();
    // Where "..." opens: the folder of the current sound when it exists,
    // else the user's music folder, else the home folder.
    static std::string SoundFolder(const std::string& current);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void StopPreview();

    kx::MediaControlFactory media;
    std::unique_ptr<kx::IMediaControl> preview;
    std::string keptSound; // the sound on opening, which an emptied box keeps (Edit)
};

// "Set Shut Down Time".
class CDlgTimerSet : public CModalDialog {
    Q_OBJECT
public:
    CDlgTimerSet(QWidget* parent, const kx::Services& services);
    std::int32_t enable = 0;
    std::int64_t time = 0; // the picker's value: its date part is kept, its time of day set

    void UpdateData(bool save);

protected:
    void OnInitDialog() override;
    void OnOK() override;
};
