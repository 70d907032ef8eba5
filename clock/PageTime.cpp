// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/PageTime.h"

#include "base/AppSettings.h"
#include "base/Utils.h"
#include "clock/ClockDialogs.h"
#include "clock/TimerConfig.h"
#include "core/Clock.h"
#include "core/PowerOff.h"
#include "media/MediaControl.h"
#include "platform/MessageBox.h"
#include "platform/Notifier.h"
#include "res/Templates.h"
#include "res/ids/TimeIds.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <iterator>

using namespace TimeIds;

namespace {

const AnchorEntry kAnchors[] = {
    {IDC_ZONE_GROUP, ANCHOR_SIZE_X, 100, 100},   {IDC_ALARM_GROUP, ANCHOR_SIZE_XY, 100, 100},
    {IDC_LOCAL_TIME, ANCHOR_SIZE_X, 100, 100},   {IDC_CITIES, ANCHOR_SIZE_X, 100, 100},
    {IDC_ALARMS, ANCHOR_SIZE_XY, 100, 100},      {IDC_SHUTDOWN_LINE, ANCHOR_SIZE_X + ANCHOR_MOVE_Y, 100, 100},
    {IDC_ADD_CITY, ANCHOR_MOVE_X, 100, 100},     {IDC_DELETE_CITY, ANCHOR_MOVE_X, 100, 100},
    {IDC_ZONE_SETTING, ANCHOR_MOVE_X, 100, 100}, {IDC_STOP_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_ADD_ALARM, ANCHOR_MOVE_XY, 100, 100},   {IDC_DELETE_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_EDIT_ALARM, ANCHOR_MOVE_XY, 100, 100},  {IDC_SHUTDOWN_SETTING, ANCHOR_MOVE_XY, 100, 100},
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string AppTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("Korvex") : name.toStdString();
}

void SetColumns(QTreeWidget* list, const QStringList& titles, std::initializer_list<int> widths)
{
    list->clear();
    list->setColumnCount(titles.size());
    list->setHeaderLabels(titles);
    int i = 0;
    for (int w : widths)
        list->setColumnWidth(i++, w);
}

} // namespace

// --- the power-off warning -------------------------------------------------

CPowerOffWarning::CPowerOffWarning(QWidget* owner, std::function<void()> powerOffNow, std::function<void()> cancel)
    // A window of its own, not a child of the page: it shows while the main
    // window sits hidden in the tray.
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), onCancel(std::move(cancel))
{
    setWindowTitle(QStringLiteral("Power off"));
    // Shown over whatever is open without taking the keyboard: keys the user
    // is typing elsewhere stay there. It still takes the focus when the user
    // switches to it (a click, Alt+Tab, the task bar): then its keys work.
    // See ShowUnfocused.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::ApplicationModal);
    label = new QLabel(this);
    nowButton = new QPushButton(QString::fromLatin1(kx::kPowerOffNowText), this);
    cancelButton = new QPushButton(QString::fromLatin1(kx::kCancelText), this);
    nowButton->setAutoDefault(false);
    nowButton->setFocusPolicy(Qt::NoFocus);
    cancelButton->setAutoDefault(true);
    cancelButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nowButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);
    cancelButton->setFocus();
    connect(nowButton, &QPushButton::clicked, this, [this, powerOffNow] {
        answered = true;
        powerOffNow();
    });
    connect(cancelButton, &QPushButton::clicked, this, &CPowerOffWarning::reject);
}

void CPowerOffWarning::ShowUnfocused()
{
    // A window manager may focus a dialog as it maps it all the same
    // (openbox does while the user types in another program), unless the
    // window says it takes no input. So it says that until it is on screen,
    // then takes input like any window, for when the user switches to it.
    create();
    QWindow* native = windowHandle();
    native->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    native->installEventFilter(this);
    show();
}

bool CPowerOffWarning::eventFilter(QObject* watched, QEvent* e)
{
    QWindow* native = windowHandle();
    if (watched == native && e->type() == QEvent::Expose && native->isExposed() &&
        (native->flags() & Qt::WindowDoesNotAcceptFocus)) {
        // Mapped and managed: the window manager has made its choice. On the
        // window, not the widget: a widget's flags changed while it is shown
        // would hide it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWindow* w = windowHandle())
                    w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, e);
}

void CPowerOffWarning::SetText(const QString& text)
{
    label->setText(text);
}
QString CPowerOffWarning::Text() const
{
    return label->text();
}

void CPowerOffWarning::reject()
{
    // Escape, the close box, Cancel and the default button all come here.
    if (!answered) {
        answered = true;
        if (onCancel)
            onCancel();
    }
    QDialog::reject();
}

void CPowerOffWarning::KeepOnTop()
{
    if (!isVisible() || QApplication::activeModalWidget() == this)
        return;
    // Shown again, it is the modal window shown last.
    hide();
    ShowUnfocused();
    raise();
}

void CPowerOffWarning::Dismiss()
{
    answered = true;
    QDialog::reject();
}

// --- the page ----------------------------------------------------------------

CPageTime::CPageTime(const kx::AppContext& context, QWidget* parent)
    : CPageBase(context, IDD_TIME, parent), clock(kx::Need(context.clock, "clock")),
      powerOff(kx::Need(context.powerOff, "power-off")), media(context.media),
      configPath(JoinPath(context.configDir, "timer.xml")),
      timer1([this] { OnTimer(); }, [this] { return clock.UtcMs(); }), notifier(context.notifier)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
    powerOff.SetAnswerHandler([this](bool ok, const std::string& why) { OnPowerOffAnswer(ok, why); });
}

CPageTime::~CPageTime()
{
    powerOff.SetAnswerHandler({}); // the power-off outlives the page
    timer1.Stop();
    // Their buttons would call a page that is gone.
    if (notifier && alarmNotice)
        notifier->Close(alarmNotice);
    ClosePowerOffNotice();
    CloseNotDoneNotice();
    if (warning)
        delete warning.data();
}

void CPageTime::OnInitDialog()
{
    localLine = Item<QLineEdit>(IDC_LOCAL_TIME);
    shutdownLine = Item<QLineEdit>(IDC_SHUTDOWN_LINE);
    cityList = Item<QTreeWidget>(IDC_CITIES);
    alarmList = Item<QTreeWidget>(IDC_ALARMS);
    stopButton = Item<QPushButton>(IDC_STOP_ALARM);
    if (!localLine || !shutdownLine || !cityList || !alarmList || !stopButton)
        return; // no template: the builder has said so on stderr

    soundPlayer = media();
    scheduler = std::make_unique<kx::AlarmScheduler>(clock, *soundPlayer);
    shutdown = std::make_unique<kx::ShutdownTimer>(clock, powerOff);

    auto click = [this](int id, void (CPageTime::*handler)()) {
        if (auto* b = Item<QPushButton>(id))
            connect(b, &QPushButton::clicked, this, handler);
    };
    click(IDC_ADD_CITY, &CPageTime::OnAddCity);
    click(IDC_DELETE_CITY, &CPageTime::OnDeleteCity);
    click(IDC_ADD_ALARM, &CPageTime::OnAddAlarm);
    click(IDC_DELETE_ALARM, &CPageTime::OnDeleteAlarm);
    click(IDC_EDIT_ALARM, &CPageTime::OnEditAlarm);
    click(IDC_STOP_ALARM, &CPageTime::OnStopAlarm);
    click(IDC_SHUTDOWN_SETTING, &CPageTime::OnShutdownSetting);

    LoadTimerConfig();
    BuildLists();
    // The first tick at once, so the lines are not empty for a second.
    OnTimer();
    timer1.Start();
}

// --- timer.xml ---------------------------------------------------------------

void CPageTime::LoadTimerConfig()
{
    const kx::TimerConfig config = kx::LoadTimerConfig(configPath, SettingsErrors());
    cities.SetNumbers(config.cityNumbers);
    scheduler->SetAlarms(config.alarms);
    shutdown->SetSetting(config.shutEnable, config.shutTime);
}

bool CPageTime::SaveTimerConfig()
{
    if (!scheduler)
        return false;
    kx::TimerConfig config;
    config.cityNumbers = cities.Numbers();
    config.alarms = scheduler->Alarms();
    config.shutEnable = shutdown->ShutEnable();
    config.shutTime = shutdown->ShutTime();
    return kx::SaveTimerConfig(configPath, config, SettingsErrors());
}

void CPageTime::OnClose()
{
    SaveTimerConfig();
}

void CPageTime::BuildLists()
{
    SetColumns(cityList, {"country", "city", "time", "date"}, {100, 110, 90, 90});
    RebuildCityList();
    scheduler->SortAlarms();
    SetColumns(alarmList, {"Alarm Time", "Date", "Sound", "Mode"}, {90, 140, 100, 60});
    // A path cut at its right end hides the file name: cut its middle, the
    // whole path in the row's tooltip.
    alarmList->setTextElideMode(Qt::ElideMiddle);
    RebuildAlarmList();
    ShowShutdownLine();
    stopButton->hide();
}

void CPageTime::UpdateData()
{
    localLine->setText(localTimeText);
    shutdownLine->setText(shutdownText);
}

int CPageTime::SelectedRow(QTreeWidget* list) const
{
    const QList<QTreeWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->indexOfTopLevelItem(chosen.first());
}

// --- timer 1 -----------------------------------------------------------------

void CPageTime::OnTimer()
{
    if (!scheduler)
        return;
    ShowLocalTime();
    UpdateData();
    RefreshCityTimes();
    CheckAlarms();
    CheckShutdown();
}

// --- world clock ---------------------------------------------------------------

void CPageTime::ShowLocalTime()
{
    localTimeText = Q(kx::LocalTimeLine(clock.UtcSeconds()));
}

void CPageTime::RebuildCityList()
{
    cityList->clear();
    const std::int64_t now = clock.UtcSeconds();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < cities.Count(); ++i) {
        const kx::CityList::Row r = cities.RowAt(i, now);
        rows.append(new QTreeWidgetItem({Q(r.country), Q(r.city), Q(r.time), Q(r.date)}));
    }
    cityList->addTopLevelItems(rows);
}

void CPageTime::RefreshCityTimes()
{
    const std::int64_t now = clock.UtcSeconds();
    for (int i = 0; i < cities.Count() && i < cityList->topLevelItemCount(); ++i) {
        const kx::CityList::Row r = cities.RowAt(i, now);
        QTreeWidgetItem* item = cityList->topLevelItem(i);
        const QString time = Q(r.time), date = Q(r.date);
        // Setting an unchanged text still repaints the row.
        if (item->text(2) != time)
            item->setText(2, time);
        if (item->text(3) != date)
            item->setText(3, date);
    }
}

void CPageTime::OnAddCity()
{
    int selIndex = kx::kDefaultCityRow;
    if (!RunTimeZoneSetDialog(selIndex))
        return;
    switch (cities.Add(selIndex)) {
    case kx::CityList::AddResult::Added:
        RebuildCityList();
        SaveTimerConfig();
        break;
    case kx::CityList::AddResult::Duplicate: MessageBox(this, kx::kCityDuplicateText, AppTitle(), kx::MB_OK); break;
    case kx::CityList::AddResult::Full:
    case kx::CityList::AddResult::Invalid: break;
    }
}

void CPageTime::OnDeleteCity()
{
    if (cities.Delete(SelectedRow(cityList))) {
        RebuildCityList();
        SaveTimerConfig();
    }
}

// --- alarms --------------------------------------------------------------------

void CPageTime::SetAlarmRow(int row, const kx::AlarmItem& alarm)
{
    const kx::AlarmRowText text = kx::AlarmRow(alarm);
    QTreeWidgetItem* item = alarmList->topLevelItem(row);
    item->setText(0, Q(text.time));
    item->setText(1, Q(text.date));
    item->setText(2, Q(text.sound));
    item->setToolTip(2, Q(alarm.sound));
    item->setText(3, Q(text.mode));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, text.checked ? Qt::Checked : Qt::Unchecked);
}

void CPageTime::RebuildAlarmList()
{
    alarmList->clear();
    const auto& alarms = scheduler->Alarms();
    QList<QTreeWidgetItem*> rows;
    for (size_t i = 0; i < alarms.size(); ++i)
        rows.append(new QTreeWidgetItem);
    alarmList->addTopLevelItems(rows);
    for (size_t i = 0; i < alarms.size(); ++i)
        SetAlarmRow(int(i), alarms[i]);
}

void CPageTime::OnAddAlarm()
{
    kx::AlarmDialogValues values = kx::NewAlarmValues(clock.UtcSeconds());
    if (!RunAlarmSetDialog(values))
        return;
    if (scheduler->AddAlarm(kx::AlarmFromDialog(values))) {
        RebuildAlarmList();
        SaveTimerConfig();
    }
}

void CPageTime::OnEditAlarm()
{
    const int row = SelectedRow(alarmList);
    if (row < 0 || row >= scheduler->Count())
        return;
    kx::AlarmDialogValues values = kx::EditAlarmValues(scheduler->Alarms()[size_t(row)]);
    if (!RunAlarmSetDialog(values))
        return;
    if (scheduler->EditAlarm(row, values)) {
        RebuildAlarmList();
        SaveTimerConfig();
    }
}

void CPageTime::OnDeleteAlarm()
{
    if (scheduler->DeleteAlarm(SelectedRow(alarmList))) {
        RebuildAlarmList();
        SaveTimerConfig();
    }
}

void CPageTime::OnStopAlarm()
{
    scheduler->StopAlarm();
    stopButton->setVisible(scheduler->StopAlarmShown());
    UpdateAlarmNotice(-1);
}

void CPageTime::CheckAlarms()
{
    // A sound the player cannot open stays silent, as a missing one does;
    // the alarm dialog has warned about it when the alarm was set.
    const int started = scheduler->CheckAlarms().started;
    stopButton->setVisible(scheduler->StopAlarmShown());
    UpdateAlarmNotice(started);
}

// --- notices on the desktop ------------------------------------------------------

bool CPageTime::WindowAway() const
{
    const QWidget* top = window();
    return !top->isVisible() || top->isMinimized() || !top->isActiveWindow();
}

void CPageTime::UpdateAlarmNotice(int started)
{
    if (!notifier)
        return;
    // The ring is over: stopped, by the user or by its time, or its sound
    // has played out.
    if (alarmNotice && (!scheduler->StopAlarmShown() || soundPlayer->CurrentPosition() == 0)) {
        notifier->Close(alarmNotice);
        alarmNotice = 0;
    }
    if (started < 0 || started >= scheduler->Count() || !WindowAway())
        return;
    if (alarmNotice)
        notifier->Close(alarmNotice);
    const kx::AlarmRowText row = kx::AlarmRow(scheduler->Alarms()[size_t(started)]);
    alarmNotice = notifier->Show("Alarm Clock", "Alarm " + row.time + ": " + row.sound, {{"stop", "Stop"}},
                                 [this](const std::string& key) {
                                     if (key == "stop")
                                         OnStopAlarm();
                                 });
}

void CPageTime::ShowPowerOffNotice()
{
    if (!notifier)
        return;
    ClosePowerOffNotice();
    noticeSeconds = shutdown->WarningSecondsLeft();
    powerOffNotice =
        notifier->Show("Power off", shutdown->WarningText(), {{"cancel", "Cancel"}}, [this](const std::string& key) {
            if (key != "cancel")
                return;
            // As the warning's own Cancel: nothing is powered off.
            shutdown->CancelWarning();
            CloseWarning();
        });
}

void CPageTime::UpdatePowerOffNotice()
{
    if (!notifier || !powerOffNotice)
        return;
    // Every five seconds, then each of the last five: close enough to the
    // warning's own count without redrawing the desktop's bubble each second.
    const int left = shutdown->WarningSecondsLeft();
    const int step = left > 5 ? (left + 4) / 5 * 5 : left;
    if (step == (noticeSeconds > 5 ? (noticeSeconds + 4) / 5 * 5 : noticeSeconds))
        return;
    noticeSeconds = left;
    notifier->Replace(powerOffNotice, "Power off", shutdown->WarningText());
}

void CPageTime::ClosePowerOffNotice()
{
    if (notifier && powerOffNotice)
        notifier->Close(powerOffNotice);
    powerOffNotice = 0;
}

void CPageTime::CloseNotDoneNotice()
{
    if (notifier && notDoneNotice)
        notifier->Close(notDoneNotice);
    notDoneNotice = 0;
}

void CPageTime::TellPowerOffNotDone()
{
    const bool away = WindowAway(); // before the warning goes
    CloseWarning();
    RefreshShutdownLine();
    if (notifier && away) {
        CloseNotDoneNotice();
        notDoneNotice = notifier->Show("Power off", shutdown->NotDoneNote(), {}, {});
    }
    MessageBox(this, shutdown->LastError(), AppTitle(), kx::MB_OK | kx::MB_ICONERROR);
}

// --- daily power-off -----------------------------------------------------------

void CPageTime::ShowShutdownLine()
{
    shutdownText = Q(shutdown->ShutdownLine());
}

void CPageTime::RefreshShutdownLine()
{
    ShowShutdownLine();
    if (shutdownLine->text() != shutdownText)
        shutdownLine->setText(shutdownText);
    // A note that does not fit stays readable.
    shutdownLine->setToolTip(shutdown->NotDoneNote().empty() ? QString() : shutdownText);
}

void CPageTime::OnShutdownSetting()
{
    std::int32_t enable = shutdown->ShutEnable();
    std::int64_t time = kx::PickerValue(shutdown->ShutTime());
    if (!RunTimerSetDialog(enable, time))
        return;
    shutdown->SetSetting(enable, kx::ShutTimeFromPicker(time));
    CloseWarning();
    CloseNotDoneNotice();
    RefreshShutdownLine();
    SaveTimerConfig();
}

void CPageTime::CheckShutdown()
{
    switch (shutdown->CheckShutdown()) {
    case kx::ShutdownTimer::Event::WarningStarted:
        ShowWarning();
        RefreshShutdownLine(); // an earlier note is over
        break;
    case kx::ShutdownTimer::Event::PoweredOff: break;
    case kx::ShutdownTimer::Event::PowerOffFailed: TellPowerOffNotDone(); return;
    case kx::ShutdownTimer::Event::Skipped: RefreshShutdownLine(); break;
    case kx::ShutdownTimer::Event::None: break;
    }
    if (!shutdown->WarningShown()) {
        CloseWarning();
    } else if (warning) {
        warning->SetText(Q(shutdown->WarningText()));
        warning->KeepOnTop();
        UpdatePowerOffNotice();
    }
}

void CPageTime::ShowWarning()
{
    const bool away = WindowAway(); // before the warning is shown
    CloseWarning();
    CloseNotDoneNotice();
    warning = new CPowerOffWarning(
        this, [this] { ShutdownSystem(); }, [this] { shutdown->CancelWarning(); });
    connect(warning, &QDialog::finished, warning, &QObject::deleteLater);
    warning->SetText(Q(shutdown->WarningText()));
    // Not exec(): the page's timer goes on counting down. Shown now, it
    // goes on top of the modal stack, above any dialog already open.
    warning->ShowUnfocused();
    warning->raise();
    if (away)
        ShowPowerOffNotice();
}

void CPageTime::CloseWarning()
{
    ClosePowerOffNotice(); // the countdown is over, however it ended
    if (warning)
        warning->Dismiss(); // closed by the page: no Cancel
}

void CPageTime::ShutdownSystem()
{
    if (shutdown->ShutdownSystem())
        CloseWarning();
    else
        TellPowerOffNotDone();
}

void CPageTime::OnPowerOffAnswer(bool accepted, const std::string& reason)
{
    if (accepted || !shutdown)
        return;
    shutdown->PowerOffRefused(reason);
    TellPowerOffNotDone();
}

// --- the dialogs -----------------------------------------------------------------

bool CPageTime::RunTimeZoneSetDialog(int& selIndex)
{
    CDlgTimeZoneSet dlg(this, Services(), clock.UtcSeconds());
    dlg.selIndex = selIndex;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    selIndex = dlg.selIndex;
    return true;
}

bool CPageTime::RunAlarmSetDialog(kx::AlarmDialogValues& values)
{
    CDlgAlarmSet dlg(this, Services(), media);
    dlg.values = values;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    values = dlg.values;
    return true;
}

bool CPageTime::RunTimerSetDialog(std::int32_t& enable, std::int64_t& time)
{
    CDlgTimerSet dlg(this, Services());
    dlg.enable = enable;
    dlg.time = time;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    enable = dlg.enable;
    time = dlg.time;
    return true;
}
