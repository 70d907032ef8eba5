// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PageSet.h"
#include "base/AppSettings.h"
#include "base/HotKeyAvailability.h"
#include "platform/Autostart.h"
#include "res/Templates.h"
#include "res/ids/SetIds.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace SetIds;

namespace {
const AnchorEntry kAnchors[] = {
    {IDC_NORMAL_GROUP, ANCHOR_SIZE_X, 100, 100},
    {IDC_PAGE_GROUP, ANCHOR_SIZE_X, 100, 100},
};
// The template's page boxes; the rows say which page each switches.
const int kPageBoxes[] = {IDC_TIMER_PAGE, IDC_HASH_PAGE, IDC_DELETE_PAGE, IDC_MEDIA_PAGE};
} // namespace

bool SetAutoRun(bool on, std::string* why)
{
    // Taken from the running executable at the time of the call, so the entry belongs to this copy
    // of the program.
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    return kx::SetAutostartEntry(on, exe, why);
}

CPageSet::CPageSet(const kx::AppContext& context, const PageTable& table, QWidget* parent)
    : CPageBase(context, IDD_SET, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
    // Only rows that can be switched: a box and a key of config.xml.
    for (const PageRow& row : table)
        if (row.settingsBox && row.flag)
            pages.push_back(row);
}

// Linear search of the rows the constructor kept, so a row found here has a non-null flag that
// callers may dereference. The pointer stays good because pages is not changed after construction.
const PageRow* CPageSet::RowOfBox(int control) const
{
    for (const PageRow& row : pages)
        if (row.settingsBox == control)
            return &row;
    return nullptr;
}

void CPageSet::OnInitDialog()
{
    const AppSettingsRecord& s = Settings();
    autoRun = s.bStartUp;
    hotKey = s.bHotKey;
    // The row's flag holds a pointer to a member of the settings record, so one loop reads a
    // different field for each row: the row with key bTimer fills pageFlags[IDC_TIMER_PAGE]. Rows
    // without a flag were dropped in the constructor.
    for (const PageRow& row : pages)
        pageFlags[row.settingsBox] = s.*(row.flag->field);
    // Has to follow the assignments above, or the boxes would show the members' initial zeros.
    // Setting a box from code does not emit clicked, so no handler runs because of it.
    UpdateData(false);
    kx::HotKeyAvailability& availability = kx::Need(Context().hotKey, "hot key availability");
    // Listening alone is not enough: the state may have been settled before this page was built,
    // so the note is also brought up to date directly below.
    connect(&availability, &kx::HotKeyAvailability::Changed, this, [this] { ShowHotKeyAvailability(); });
    ShowHotKeyAvailability();

    connect(Item<QCheckBox>(IDC_AUTO_RUN), &QCheckBox::clicked, this, [this] { OnAutoRun(); });
    connect(Item<QCheckBox>(IDC_HOT_KEY), &QCheckBox::clicked, this, [this] { OnHotKey(); });
    // The id is copied into the lambda because row is only a loop variable and is gone by the time
    // the box is clicked.
    for (const PageRow& row : pages)
        if (QCheckBox* box = Item<QCheckBox>(row.settingsBox))
            connect(box, &QCheckBox::clicked, this, [this, id = row.settingsBox] { OnPageFlag(id); });
    // A box no row names would switch nothing.
    for (int id : kPageBoxes)
        if (QCheckBox* box = Item<QCheckBox>(id); box && !RowOfBox(id))
            box->setEnabled(false);
    connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
}

const char* const CPageSet::kHotKeyTakenText = "Alt+F5 is taken by another program";
const char* const CPageSet::kHotKeyUnsupportedText =
    "Not available on this desktop: no X11 key grab, no global shortcuts portal.";

void CPageSet::ShowHotKeyAvailability()
{
    QCheckBox* box = Item<QCheckBox>(IDC_HOT_KEY);
    QWidget* note = GetDlgItem(IDC_HOT_KEY_NOTE);
    if (!box || !note)
        return;
    const kx::HotKeyAvailability::State state = kx::Need(Context().hotKey, "hot key availability").Get();
    const bool available = state == kx::HotKeyAvailability::State::Available;
    // The setting itself is kept: it applies again on a desktop that has the key.
    box->setEnabled(available);
    // When the key is available this still sets the "unsupported" text, which is not seen because
    // the note is hidden below.
    if (auto* label = qobject_cast<QLabel*>(note))
        label->setText(QString::fromUtf8(state == kx::HotKeyAvailability::State::Taken ? kHotKeyTakenText
                                                                                       : kHotKeyUnsupportedText));
    note->setVisible(!available);
}

void CPageSet::UpdateData(bool save)
{
    // Pairs each control id with the address of its member, so one loop serves both directions.
    // The addresses into pageFlags hold because nothing is added to or removed from the map
    // meanwhile.
    std::vector<std::pair<int, int*>> members = {{IDC_AUTO_RUN, &autoRun}, {IDC_HOT_KEY, &hotKey}};
    for (auto& [id, state] : pageFlags)
        members.emplace_back(id, &state);
    for (auto [id, member] : members) {
        QCheckBox* box = Item<QCheckBox>(id);
        if (!box)
            continue; // a row naming a box the template lacks
        // Saving normalises to 0 or 1, while loading takes any non-zero value as checked: a member
        // of 2 shows a checked box and is read back as 1.
        if (save)
            *member = box->isChecked() ? 1 : 0;
        else
            box->setChecked(*member != 0);
    }
}

void CPageSet::OnAutoRun()
{
    // Reads every box, not only the one clicked; autoRun now holds what the user asks for, not yet
    // what the system has.
    UpdateData(true);
    std::string why;
    if (!SetAutoRun(autoRun != 0, &why)) {
        // The box and the setting say what the next log-on will do.
        const std::string entry = kx::AutostartEntryPath();
        const std::string text =
            autoRun ? "Korvex cannot start at log-on: " + entry + " cannot be written (" + why + ")."
                    : "Korvex will still start at log-on: " + entry + " cannot be removed (" + why + ").";
        // The text above depends on the requested value, so it is built before this flip. Example:
        // the user checks the box, autoRun is 1 and writing fails; the text says it cannot start,
        // autoRun returns to 0, the box is cleared and the setting becomes 0. The message comes
        // last, so that box, member and setting already agree while it is open.
        autoRun = autoRun ? 0 : 1;
        UpdateData(false);
        Settings().bStartUp = autoRun;
        MessageBox(this, text, "Info", kx::MB_ICONEXCLAMATION);
        return;
    }
    Settings().bStartUp = autoRun;
}

void CPageSet::OnHotKey()
{
    UpdateData(true);
    Settings().bHotKey = hotKey;
}

void CPageSet::OnPageFlag(int control)
{
    // All boxes are read, but only the clicked page's setting is written. RowOfBox guards the
    // write, so a control id without a row changes no setting.
    UpdateData(true);
    if (const PageRow* row = RowOfBox(control))
        Settings().*(row->flag->field) = pageFlags[control];
}

void CPageSet::OnApply()
{
    // The click handlers have already put each choice into Settings(), so nothing has to be
    // collected from the boxes before asking for the restart.
    kx::Need(Context().application, "application").RequestRestart();
}
