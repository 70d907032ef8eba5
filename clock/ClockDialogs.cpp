// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/ClockDialogs.h"

#include "clock/WorldClock.h"
#include "media/MediaControl.h"
#include "platform/DialogBuilder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "res/Templates.h"
#include "res/ids/AlarmSetIds.h"
#include "res/ids/TimeZoneIds.h"
#include "res/ids/TimerSetIds.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

// --- Select timezone ---------------------------------------------------------

CDlgTimeZoneSet::CDlgTimeZoneSet(QWidget* parent, const kx::Services& services, std::int64_t utc)
    : CModalDialog(IDD_TIMEZONE, services, parent), utc(utc)
{
}

void CDlgTimeZoneSet::OnInitDialog()
{
    auto* list = Item<QComboBox>(TimeZoneIds::IDC_ZONES);
    // Without the list, selIndex keeps its -1, which tells the page that nothing is selected.
    if (!list)
        return;
    QStringList lines;
    for (const std::string& line : kx::PickerLines(utc))
        lines.append(QString::fromStdString(line));
    list->addItems(lines);
    // Monospaced, so the padded country and city columns line up.
    QFont fixed(QStringLiteral("monospace"));
    // Lets Qt pick another fixed-pitch font when no family matches the name.
    fixed.setStyleHint(QFont::TypeWriter);
    list->setFont(fixed);
    list->setCurrentIndex(kx::kDefaultCityRow);
    // Set together with the list, so the member already agrees with the line shown before OK is
    // pressed.
    selIndex = kx::kDefaultCityRow;
}

void CDlgTimeZoneSet::OnOK()
{
    if (auto* list = Item<QComboBox>(TimeZoneIds::IDC_ZONES))
        selIndex = list->currentIndex();
    CModalDialog::OnOK();
}

// --- Set Alarm Time ------------------------------------------------------------

CDlgAlarmSet::CDlgAlarmSet(QWidget* parent, const kx::Services& services, kx::MediaControlFactory media)
    : CModalDialog(IDD_ALARM_SET, services, parent), media(std::move(media))
{
}

// Covers a dialog destroyed without passing through OnOK or OnCancel.
CDlgAlarmSet::~CDlgAlarmSet()
{
    StopPreview();
}

void CDlgAlarmSet::OnInitDialog()
{
    // Without a factory `preview` stays null; the dialog still works, but OnOK then gives no sound
    // warning.
    if (media)
        preview = media();
    if (auto* modes = Item<QComboBox>(AlarmSetIds::IDC_RING_MODE)) {
        for (int mode = 0; mode < kx::kRingModeCount; ++mode)
            modes->addItem(QString::fromLatin1(kx::RingModeDialogText(mode)));
        // Connected only after the list is filled: adding the first item moves the current index
        // to 0, and that signal would overwrite the ring mode the page put in `values` before
        // UpdateData(false) could show it.
        connect(modes, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                values.ringMode = index;
        });
    }
    if (auto* browse = Item<QAbstractButton>(AlarmSetIds::IDC_BROWSE))
        connect(browse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    keptSound = values.soundFile;
    if (preview && !values.soundFile.empty())
        preview->SetFileName(values.soundFile);
    UpdateData(false);
}

// With `save` true it copies controls to `values`, otherwise `values` to controls. A missing
// control leaves its member as it was.
void CDlgAlarmSet::UpdateData(bool save)
{
    auto* picker = Item<QDateTimeEdit>(AlarmSetIds::IDC_TIME);
    auto* modes = Item<QComboBox>(AlarmSetIds::IDC_RING_MODE);
    auto* file = Item<QLineEdit>(AlarmSetIds::IDC_SOUND_FILE);
    if (save) {
        if (picker)
            values.alarmTime = kx::PickerTime(picker);
        for (int i = 0; i < 7; ++i)
            if (auto* box = Item<QCheckBox>(AlarmSetIds::IDC_MONDAY + i))
                values.dayChecks[size_t(i)] = box->isChecked() ? 1 : 0;
        if (file)
            values.soundFile = file->text().toStdString();
        if (modes)
            values.ringMode = modes->currentIndex();
        return;
    }
    kx::SetPickerTime(picker, values.alarmTime);
    for (int i = 0; i < 7; ++i)
        if (auto* box = Item<QCheckBox>(AlarmSetIds::IDC_MONDAY + i))
            box->setChecked(values.dayChecks[size_t(i)] != 0);
    if (file)
        file->setText(QString::fromStdString(values.soundFile));
    if (modes)
        modes->setCurrentIndex(values.ringMode >= 0 && values.ringMode < kx::kRingModeCount ? values.ringMode : 0);
}

std::string CDlgAlarmSet::SoundFolder(const std::string& current)
{
    // Where the sound already is, else where the user keeps music, else home.
    if (!current.empty()) {
        const QFileInfo file(QString::fromStdString(current));
        // Only the folder has to exist, so a sound file that was since deleted still leads back to
        // where it was.
        if (file.absoluteDir().exists())
            return file.absolutePath().toStdString();
    }
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Qt may name a music folder that was never created, hence the check on disk.
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music.toStdString();
    return QDir::homePath().toStdString();
}

void CDlgAlarmSet::OnBrowse()
{
    // Takes in the time, days and mode entered so far, because UpdateData(false) at the end
    // rewrites every control from `values` and would otherwise undo them.
    UpdateData(true);
    kx::OpenFileRequest request;
    request.initialName = "Music Files";
    request.initialDir = SoundFolder(values.soundFile);
    request.filter = "(*.mp3;*.wav;*.cda;*.mid)|*.mp3;*.wav;*.cda;*.mid|All files|*|";
    std::vector<std::string> chosen;
    if (!FileDialog().GetOpenFileNames(this, request, chosen) || chosen.empty())
        return;
    values.soundFile = chosen.front();
    if (preview)
        preview->SetFileName(values.soundFile);
    UpdateData(false);
}

void CDlgAlarmSet::OnOK()
{
    // Has to come first, as the check below works on the file name just typed.
    UpdateData(true);
    if (preview) {
        // Warns only: the alarm is kept as entered.
        // An emptied box keeps the sound the dialog opened with.
        const std::string& sound = values.soundFile.empty() ? keptSound : values.soundFile;
        const std::string warning = kx::AlarmSoundWarning(sound, *preview);
        // Stops the sound before the message box, which would otherwise hold up this call until
        // the user answers it.
        StopPreview();
        if (!warning.empty())
            MessageBox(this, warning, "Info", kx::MB_OK | kx::MB_ICONEXCLAMATION);
    }
    CModalDialog::OnOK();
}

void CDlgAlarmSet::OnCancel()
{
    StopPreview();
    CModalDialog::OnCancel();
}

// Can run twice for one dialog, from OK or Cancel and again from the destructor, since `preview`
// isn't reset here.
void CDlgAlarmSet::StopPreview()
{
    if (preview)
        preview->Stop();
}

// --- Set Shut Down Time --------------------------------------------------------

CDlgTimerSet::CDlgTimerSet(QWidget* parent, const kx::Services& services)
    : CModalDialog(IDD_TIMER_SET, services, parent)
{
}

void CDlgTimerSet::OnInitDialog()
{
    UpdateData(false);
}

void CDlgTimerSet::UpdateData(bool save)
{
    auto* box = Item<QCheckBox>(TimerSetIds::IDC_ENABLE);
    auto* picker = Item<QDateTimeEdit>(TimerSetIds::IDC_TIME);
    if (save) {
        // Any nonzero `enable` ticks the box, but what comes back is exactly 0 or 1.
        if (box)
            enable = box->isChecked() ? 1 : 0;
        if (picker)
            time = kx::PickerTime(picker);
        return;
    }
    if (box)
        box->setChecked(enable != 0);
    kx::SetPickerTime(picker, time);
}

void CDlgTimerSet::OnOK()
{
    // Copies the controls before the base class finishes, so the page finds the new values after
    // IDOK.
    UpdateData(true);
    CModalDialog::OnOK();
}
