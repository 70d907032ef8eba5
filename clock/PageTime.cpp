#include "clock/PageTime.h"

#include "base/AppSettings.h"
#include "base/Utils.h"
#include "clock/ClockDialogs.h"
#include "core/PowerOff.h"
#include "clock/TimerConfig.h"
#include "core/Clock.h"
#include "media/MediaControl.h"
#include "platform/MessageBox.h"
#include "res/Templates.h"
#include "res/ids/TimeIds.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

using namespace TimeIds;

namespace {

const AnchorEntry kAnchors[] = {
    {IDC_ZONE_GROUP, ANCHOR_SIZE_X, 100, 100},
    {IDC_ALARM_GROUP, ANCHOR_SIZE_XY, 100, 100},
    {IDC_LOCAL_TIME, ANCHOR_SIZE_X, 100, 100},
    {IDC_CITIES, ANCHOR_SIZE_X, 100, 100},
    {IDC_ALARMS, ANCHOR_SIZE_XY, 100, 100},
    {IDC_SHUTDOWN_LINE, ANCHOR_SIZE_X + ANCHOR_MOVE_Y, 100, 100},
    {IDC_ADD_CITY, ANCHOR_MOVE_X, 100, 100},
    {IDC_DELETE_CITY, ANCHOR_MOVE_X, 100, 100},
    {IDC_ZONE_SETTING, ANCHOR_MOVE_X, 100, 100},
    {IDC_STOP_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_ADD_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_DELETE_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_EDIT_ALARM, ANCHOR_MOVE_XY, 100, 100},
    {IDC_SHUTDOWN_SETTING, ANCHOR_MOVE_XY, 100, 100},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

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

CPowerOffWarning::CPowerOffWarning(QWidget* owner, std::function<void()> powerOffNow,
                                   std::function<void()> cancel)
    // A window of its own, not a child of the page: it shows while the main
    // window sits hidden in the tray.
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , onCancel(std::move(cancel))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Power off"));
    label = new QLabel(this);
    nowButton = new QPushButton(QString::fromLatin1(kx::kPowerOffNowText), this);
    cancelButton = new QPushButton(QString::fromLatin1(kx::kCancelText), this);
    cancelButton->setDefault(true);  // Enter must not switch the computer off
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nowButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);
    connect(nowButton, &QPushButton::clicked, this, [this, powerOffNow] {
        answered = true;
        powerOffNow();
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] { close(); });
}

void CPowerOffWarning::SetText(const QString& text) { label->setText(text); }
QString CPowerOffWarning::Text() const { return label->text(); }

void CPowerOffWarning::closeEvent(QCloseEvent* e)
{
    if (!answered) {
        answered = true;
        if (onCancel)
            onCancel();
    }
    QWidget::closeEvent(e);
}

// --- the page ----------------------------------------------------------------

CPageTime::CPageTime(const kx::AppContext& context, QWidget* parent)
    : CPageBase(context, IDD_TIME, parent)
    , xmlErrors(SettingsErrors())
    , clock(kx::Need(context.clock, "clock"))
    , powerOff(kx::Need(context.powerOff, "power-off"))
    , media(context.media)
    , configPath(JoinPath(context.configDir, "timer.xml"))
    , timer1([this] { OnTimer(); }, [this] { return clock.UtcMs(); })
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = HelpTopic::Alarm;
    powerOff.SetAnswerHandler([this](bool ok, const std::string& why) { OnPowerOffAnswer(ok, why); });
}

CPageTime::~CPageTime()
{
    powerOff.SetAnswerHandler({});  // the power-off outlives the page
    timer1.Stop();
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
        return;  // no template: the builder has said so on stderr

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
    const kx::TimerConfig config = kx::LoadTimerConfig(configPath, xmlErrors);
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
    return kx::SaveTimerConfig(configPath, config, xmlErrors);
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
    case kx::CityList::AddResult::Duplicate:
        MessageBox(this, kx::kCityDuplicateText, AppTitle(), kx::MB_OK);
        break;
    case kx::CityList::AddResult::Full:
    case kx::CityList::AddResult::Invalid:
        break;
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
}

void CPageTime::CheckAlarms()
{
    // A sound the player cannot open stays silent, as a missing one does;
    // the alarm dialog has warned about it when the alarm was set.
    scheduler->CheckAlarms();
    stopButton->setVisible(scheduler->StopAlarmShown());
}

// --- daily power-off -----------------------------------------------------------

void CPageTime::ShowShutdownLine()
{
    shutdownText = Q(shutdown->ShutdownLine());
}

void CPageTime::OnShutdownSetting()
{
    std::int32_t enable = shutdown->ShutEnable();
    std::int64_t time = kx::PickerValue(shutdown->ShutTime());
    if (!RunTimerSetDialog(enable, time))
        return;
    shutdown->SetSetting(enable, kx::ShutTimeFromPicker(time));
    CloseWarning();
    ShowShutdownLine();
    SaveTimerConfig();
}

void CPageTime::CheckShutdown()
{
    switch (shutdown->CheckShutdown()) {
    case kx::ShutdownTimer::Event::WarningStarted:
        ShowWarning();
        break;
    case kx::ShutdownTimer::Event::PoweredOff:
        break;
    case kx::ShutdownTimer::Event::PowerOffFailed:
        CloseWarning();
        MessageBox(this, shutdown->LastError(), AppTitle(), kx::MB_OK | kx::MB_ICONERROR);
        return;
    case kx::ShutdownTimer::Event::None:
        break;
    }
    if (!shutdown->WarningShown())
        CloseWarning();
    else if (warning)
        warning->SetText(Q(shutdown->WarningText()));
}

void CPageTime::ShowWarning()
{
    CloseWarning();
    warning = new CPowerOffWarning(this, [this] { ShutdownSystem(); },
                                   [this] { shutdown->CancelWarning(); });
    warning->SetText(Q(shutdown->WarningText()));
    warning->show();
    warning->raise();
    warning->activateWindow();
}

void CPageTime::CloseWarning()
{
    if (!warning)
        return;
    warning->answered = true;  // closed by the page: no Cancel
    warning->close();
}

void CPageTime::ShutdownSystem()
{
    CloseWarning();
    if (!shutdown->ShutdownSystem())
        MessageBox(this, shutdown->LastError(), AppTitle(), kx::MB_OK | kx::MB_ICONERROR);
}

void CPageTime::OnPowerOffAnswer(bool accepted, const std::string& reason)
{
    if (!accepted)
        MessageBox(this, reason.empty() ? std::string("The power-off was refused.") : reason, AppTitle(),
                       kx::MB_OK | kx::MB_ICONERROR);
}

// --- the dialogs -----------------------------------------------------------------

bool CPageTime::RunTimeZoneSetDialog(int& selIndex)
{
    CDlgTimeZoneSet dlg(this, clock.UtcSeconds());
    dlg.selIndex = selIndex;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    selIndex = dlg.selIndex;
    return true;
}

bool CPageTime::RunAlarmSetDialog(kx::AlarmDialogValues& values)
{
    CDlgAlarmSet dlg(this, media);
    dlg.values = values;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    values = dlg.values;
    return true;
}

bool CPageTime::RunTimerSetDialog(std::int32_t& enable, std::int64_t& time)
{
    CDlgTimerSet dlg(this);
    dlg.enable = enable;
    dlg.time = time;
    if (RunModal(dlg) != kx::IDOK)
        return false;
    enable = dlg.enable;
    time = dlg.time;
    return true;
}
