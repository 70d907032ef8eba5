// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Alarm Clock" page: the local time line, the world clock, the alarms
// and the daily power-off line, kept in timer.xml. A thin window over the
// clock core: CityList, AlarmScheduler and ShutdownTimer decide; the page
// shows their texts and passes the buttons on.
//
// One precise timer (timer 1) ticks just after each wall-clock second
// starts, shown or hidden: the local time line, the city times, the alarms
// and the power-off rule. timer.xml is written after every change and by
// OnClose, which the shell calls on every way out.
#include "base/PageBase.h"
#include "clock/AlarmScheduler.h"
#include "clock/SecondTimer.h"
#include "clock/ShutdownTimer.h"
#include "clock/TimerConfig.h"
#include "clock/WorldClock.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IXmlErrorReporter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kx {
class IClock;
class IMediaControl;
class INotifier;
class IPowerOff;
} // namespace kx

// The window on top that counts the power-off down. Nothing typed can
// power off: it appears without taking the keyboard from the program the
// user types in, and takes it when the user switches to it (a click, Alt+Tab:
// the window manager activates it). Inside it Cancel holds the focus and is
// the default, so Return, Enter, Space and Escape all cancel, and "Power off
// now" takes no focus and answers only a click. It is application-modal and
// shown after any dialog or box already open, so it is the top of the modal
// stack: those block it not, and it works while they wait. Closing it by
// its close box counts as "Cancel": nothing is powered off unasked.
class CPowerOffWarning : public QDialog {
    Q_OBJECT
public:
    CPowerOffWarning(QWidget* owner, std::function<void()> powerOffNow, std::function<void()> cancel);
    void SetText(const QString& text);
    QString Text() const;
    QPushButton* PowerOffNowButton() const { return nowButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    // Closes the window without counting it as an answer (the page ended
    // the countdown itself).
    void Dismiss();
    // Back to the top of the modal stack when a dialog or box opened since
    // has taken it, so that one does not block the warning.
    void KeepOnTop();

    // show(), without being focused as it appears.
    void ShowUnfocused();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* label = nullptr;
    QPushButton* nowButton = nullptr;
    QPushButton* cancelButton = nullptr;
    std::function<void()> onCancel;
    bool answered = false;
};

class CPageTime : public CPageBase {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/Help_Alarm.htm";
    // Takes the clock, the power-off, the sound controls, the config folder
    // (timer.xml) and its error box from context.
    CPageTime(const kx::AppContext& context, QWidget* parent);
    ~CPageTime() override;

    // Timer 1: one tick.
    void OnTimer();
    void ShowLocalTime();
    void RebuildCityList();
    void RefreshCityTimes();
    void OnAddCity();
    void OnDeleteCity();
    void OnAddAlarm();
    void OnEditAlarm();
    void OnDeleteAlarm();
    void OnStopAlarm();
    void RebuildAlarmList();
    void CheckAlarms();
    void ShowShutdownLine();
    void CheckShutdown();
    void OnShutdownSetting();
    // "Power off now" in the warning.
    void ShutdownSystem();
    // The answer to a power-off request sent earlier: a refusal is shown.
    void OnPowerOffAnswer(bool accepted, const std::string& reason);
    void OnClose() override;

    void LoadTimerConfig();
    bool SaveTimerConfig();
    void BuildLists();

    const kx::CityList& Cities() const { return cities; }
    const kx::AlarmScheduler& Scheduler() const { return *scheduler; }
    CPowerOffWarning* Warning() const { return warning; }
    const kx::SecondTimer& Timer1() const { return timer1; }
    const std::string& ConfigPath() const { return configPath; }

    QString localTimeText;
    QString shutdownText;

protected:
    void OnInitDialog() override;

private:
    void UpdateData();
    void SetAlarmRow(int row, const kx::AlarmItem& alarm);
    void ShowWarning();
    void CloseWarning();
    // Hidden, minimised or not the active window: a notice is worth showing.
    bool WindowAway() const;
    // started: the alarm that just began to ring, or -1.
    void UpdateAlarmNotice(int started);
    void ShowPowerOffNotice();
    // The countdown's notice follows the warning's seconds.
    void UpdatePowerOffNotice();
    void ClosePowerOffNotice();
    void CloseNotDoneNotice();
    // A power-off due did not happen (refused, not sent): the line, a box,
    // and a notice when the window is away.
    void TellPowerOffNotDone();
    // ShowShutdownLine, and into edit 1042 at once.
    void RefreshShutdownLine();
    int SelectedRow(QTreeWidget* list) const;
    bool RunTimeZoneSetDialog(int& selIndex);
    bool RunAlarmSetDialog(kx::AlarmDialogValues& values);
    bool RunTimerSetDialog(std::int32_t& enable, std::int64_t& time);

    const kx::IClock& clock;
    kx::IPowerOff& powerOff;
    kx::MediaControlFactory media;
    std::string configPath;
    std::unique_ptr<kx::IMediaControl> soundPlayer;
    kx::CityList cities;
    std::unique_ptr<kx::AlarmScheduler> scheduler;
    std::unique_ptr<kx::ShutdownTimer> shutdown;
    kx::SecondTimer timer1;
    QPointer<CPowerOffWarning> warning;
    kx::INotifier* notifier;
    int alarmNotice = 0; // handles of the notices shown, 0 for none
    int powerOffNotice = 0;
    int notDoneNotice = 0;
    int noticeSeconds = 0; // the seconds left that powerOffNotice last said

    QLineEdit* localLine = nullptr;
    QLineEdit* shutdownLine = nullptr;
    QTreeWidget* cityList = nullptr;
    QTreeWidget* alarmList = nullptr;
    QPushButton* stopButton = nullptr;
};
